/*
 * Shows the help text in a read-only box and moves to the section held in intStartHeading whenever
 * the window is activated. The text is built once in the constructor and kept with its CR LF
 * breaks, while the box holds a copy with plain line feeds, so positions have to be worked out on
 * the box's own text. Layout has a single routine, run at construction, on resizing and on window
 * state changes. The credits dialog is created on the first click and reused.
 */
#include "help/frmHelp.h"

#include "help/HelpText.h"
#include "help/frmCredits.h"
#include "ui/AccessibleWindow.h"
#include "ui/FixedFont.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

constexpr int kMinimumTwips = 4000;
constexpr int kButtonWidthTwips = 1215;
constexpr int kButtonHeightTwips = 375;

int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

// Qt's text widgets break lines at line feeds alone; a carriage return
// would show as a second break.
QString ForDisplay(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QPushButton *NewButton(QWidget *parent, const char *caption, const char *name)
{
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFixedSize(X(kButtonWidthTwips), Y(kButtonHeightTwips));
    return button;
}

}  // namespace

frmHelp::frmHelp(QWidget *mainWindow, const QString &version)
    : QWidget(mainWindow, Qt::Window)
    , m_version(version)
{
    setObjectName(QStringLiteral("frmHelp"));
    AnnounceAsWindow(this);

    txbText = new QPlainTextEdit(this);
    txbText->setObjectName(QStringLiteral("txbText"));
    txbText->setAccessibleName(QStringLiteral("Help text"));
    txbText->setReadOnly(true);
    // Has to follow setReadOnly, which sets the interaction flags itself and would overwrite
    // these.
    txbText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txbText->setFont(FixedWidthFont());
    txbText->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    cmdCredit = NewButton(this, "Author", "cmdCredit");
    cmdClose = NewButton(this, "Close", "cmdClose");
    connect(cmdCredit, &QPushButton::clicked, this, &frmHelp::cmdCredit_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);

    m_text = BuildHelpText();
    setWindowTitle(QString::fromLatin1(kHelpCaption));
    txbText->setPlainText(ForDisplay(m_text));

    if (mainWindow) {
        const QRect frame = mainWindow->frameGeometry();
        resize(mainWindow->width() - X(200), mainWindow->height() - Y(480));
        PlaceWindow(this, QPoint(frame.left() + X(100), frame.top() + Y(380)));
    }
    // A hidden widget gets its resize event when it is first shown, so this call gives the
    // children their places before that.
    ApplyResizeRule();
}

void frmHelp::OpenAtStartHeading()
{
    QTextCursor cursor(txbText->document());
    if (intStartHeading == 0) {
        txbText->setTextCursor(cursor);
        txbText->ensureCursorVisible();
        return;
    }
    // Searched in the box's text, not in m_text: each line break before a heading is one character
    // shorter here, so after ten breaks an offset from m_text would be ten too far.
    const HelpSelection selection = HelpSelectionOf(txbText->toPlainText(), intStartHeading);
    if (selection.start < 0)
        return;
    // From the end of the text back to the heading, so that the view stops
    // with the heading at its top rather than the selection's end at its
    // bottom.
    cursor.movePosition(QTextCursor::End);
    txbText->setTextCursor(cursor);
    txbText->ensureCursorVisible();
    // The anchor goes to the end and the caret to the heading, since ensureCursorVisible follows
    // the caret. With start 100 and length 50 the anchor is 150 and the caret 100; with length 0
    // both coincide and nothing is selected.
    cursor.setPosition(selection.start + selection.length);
    cursor.setPosition(selection.start, QTextCursor::KeepAnchor);
    txbText->setTextCursor(cursor);
    txbText->ensureCursorVisible();
}

bool frmHelp::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        OpenAtStartHeading();
    return QWidget::event(event);
}

void frmHelp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ApplyResizeRule();
}

void frmHelp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ApplyResizeRule();
}

void frmHelp::ApplyResizeRule()
{
    // The size of a minimised window must not count as too small, or it would be replaced by the
    // minimum.
    if (isMinimized())
        return;
    const int w = width();
    const int h = height();
    // A window of 3900 by 8000 twips becomes 4000 by 4000, not 4000 by 8000. Below this block
    // width() and height() are read afresh, because w and h still hold the size from before.
    if (w < X(kMinimumTwips) || h < Y(kMinimumTwips)) {
        // Too small in either direction: both become the minimum, and the
        // resize that follows lays the window out.
        resize(X(kMinimumTwips), Y(kMinimumTwips));
        if (width() < X(kMinimumTwips) || height() < Y(kMinimumTwips))
            return;  // the window system has not applied it yet; its resize event will
    }
    // At 4000 by 4000 twips the box is 3650 wide with 175 on either side and ends at 120 + 2920 =
    // 3040, above the buttons at 3200. The left button ends at 1715 and the right one starts at
    // 2285, so they cannot overlap at the minimum.
    const int textWidth = width() - X(350);
    txbText->setGeometry((width() - textWidth) / 2, Y(120), textWidth, height() - Y(1080));
    const int buttonTop = height() - Y(800);
    cmdClose->move(width() - cmdClose->width() - X(500), buttonTop);
    cmdCredit->move(X(500), buttonTop);
}

void frmHelp::cmdCredit_Click()
{
    // The help window is the dialog's parent and deletes it; the pointer stays valid for as long
    // as this window lives.
    if (!m_credits) {
        m_credits = new frmCredits(this, cmdClose, m_version);
        m_credits->setWindowFlag(Qt::Dialog);
    }
    ShowModal(m_credits);
}
