/*
 * Builds and runs the main window: a column of commands and, beside it, rows of labels showing the
 * target, the two flags and the purge type. The constructor places the commands first, because the
 * rows and the link take their positions from them; StartUp then sets the defaults, loads the
 * setup kept for the next run and brings the rows up to date. A command changes the setup fields
 * and redraws the rows it affects, and the checked state of the two toggles is read back from
 * those rows. Closing the window closes the other visible windows and ends the event loop.
 */
#include "frmMain.h"

#include "main/CommandButton.h"
#include "main/FittedText.h"
#include "main/MainTexts.h"
#include "run/PurgeTypeTexts.h"
#include "main/frmTypeOfPurge.h"
#include "main/weblink.h"
#include "platform/NameBytes.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "ui/AccessibleWindow.h"
#include "ui/Seams.h"
#include "ui/WindowPlacement.h"
#include "util/FileProc.h"
#include "util/PathText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace {

// Geometry in twips, as the window was drawn; converted once when placed.
constexpr int kMenuLeft = 120;
constexpr int kMenuTop = 120;
constexpr int kCommandWidth = 1800;
constexpr int kCommandHeight = 330;
// Must match the number of AddCommand calls, since it sets the height of the menu frame and of the
// window. With 13 commands the frame is 13 * 330 = 4290 twips high, and the window 4530 with the
// margin of 120 above and below.
constexpr int kNumCommands = 13;
constexpr int kRowLeft = kMenuLeft + kCommandWidth + 240;
constexpr int kFlagWidth = 500;
constexpr int kFlagTextLeft = kRowLeft + 600;
constexpr int kClientWidth = 11000;
constexpr int kClientHeight = kMenuTop + kNumCommands * kCommandHeight + kMenuTop;
constexpr int kFolderRowChars = 70;

int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

QLabel *NewLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // folder and file names are never markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

frmMain::frmMain(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_QuitOnClose, true);
    AnnounceAsWindow(this);
    strNotSpecified = Unscramble(QString(strScrambledNotSpecified));
    strOverwriteNoun = Unscramble(QString(strScrambledOverwriteNoun));

    BuildCommandColumn();
    BuildRows();
    BuildSetupPanels();
    BuildWebLink();
    setFixedSize(X(kClientWidth), Y(kClientHeight));

    // Owned through its parent, yet a window of its own because of the dialog flag. StartUp needs
    // it: SetStartDefaults and the loading of a setup both write to it.
    m_typeOfPurge = new frmTypeOfPurge(this);
    m_typeOfPurge->setWindowFlag(Qt::Dialog);

    Clock = new QTimer(this);
    Clock->setObjectName(QStringLiteral("Clock"));
    Clock->setInterval(5000);
    connect(Clock, &QTimer::timeout, this, [this] { Clock->setInterval(4000); });
}

frmMain::~frmMain() = default;

// Puts a new command below those already in the menu, so the order of the calls is the order on
// screen. The action is a member function without arguments, which may be a private slot or one of
// the signals.
CommandButton *frmMain::AddCommand(const QString &caption, const QString &name, int helpSection,
                                   void (frmMain::*action)())
{
    // Counted before the new button becomes a child of fraMenu. For the third command two buttons
    // exist, so index is 2 and its top is 2 * 330 = 660 twips; counting afterwards would leave the
    // first slot empty.
    const int index = fraMenu->findChildren<CommandButton *>(Qt::FindDirectChildrenOnly).size();
    auto *button = new CommandButton(caption, fraMenu);
    button->setObjectName(name);
    button->setGeometry(0, Y(index * kCommandHeight), X(kCommandWidth), Y(kCommandHeight));
    connect(button, &CommandButton::released, this, [this, helpSection, action](Qt::MouseButton b) {
        // A right-button release asks for help and returns, so it never carries out the command,
        // which matters for commands such as "Purge files".
        if (b == Qt::RightButton) {
            emit helpRequested(helpSection);
            return;
        }
        (this->*action)();
        // Whatever the command changed, the two toggles tell it.
        ShowFlagStates();
    });
    return button;
}

void frmMain::BuildCommandColumn()
{
    fraMenu = new QFrame(this);
    fraMenu->setObjectName(QStringLiteral("fraMenu"));
    fraMenu->setAccessibleName(QStringLiteral("Commands"));
    fraMenu->setGeometry(X(kMenuLeft), Y(kMenuTop), X(kCommandWidth), Y(kNumCommands * kCommandHeight));

    cmdSingleFile = AddCommand(QStringLiteral("&Single file"), QStringLiteral("cmdSingleFile"), 2,
                               &frmMain::cmdSingleFile_Released);
    cmdSpecifyDirectory = AddCommand(QStringLiteral("Specify fol&der"), QStringLiteral("cmdSpecifyDirectory"), 3,
                                     &frmMain::cmdSpecifyDirectory_Released);
    cmdSpecifyFiles = AddCommand(QStringLiteral("Specify f&iles"), QStringLiteral("cmdSpecifyFiles"), 3,
                                 &frmMain::cmdSpecifyFiles_Released);
    cmdSubdirectories = AddCommand(QStringLiteral("Su&bfolders?"), QStringLiteral("cmdSubdirectories"), 4,
                                   &frmMain::SubfoldersAction);
    // listFilesRequested is a signal. A signal is an ordinary member function, so calling it
    // through the action pointer emits it, and whoever is connected does the work.
    cmdProcessFiles[2] = AddCommand(QStringLiteral("&List files"), QStringLiteral("cmdProcessFiles_2"), 5,
                                    &frmMain::listFilesRequested);
    cmdConfirmFiles = AddCommand(QStringLiteral("&Confirm files?"), QStringLiteral("cmdConfirmFiles"), 6,
                                 &frmMain::ConfirmFilesAction);
    cmdTypeOfPurge = AddCommand(QStringLiteral("&Type of purge"), QStringLiteral("cmdTypeOfPurge"), 7,
                                &frmMain::cmdTypeOfPurge_Released);
    cmdProcessFiles[1] = AddCommand(QStringLiteral("&Purge files"), QStringLiteral("cmdProcessFiles_1"), 8,
                                    &frmMain::purgeFilesRequested);
    cmdFillDisk = AddCommand(QStringLiteral("&Fill disk"), QStringLiteral("cmdFillDisk"), 10,
                             &frmMain::fillDiskRequested);
    cmdReportScreen = AddCommand(QStringLiteral("&Report window"), QStringLiteral("cmdReportScreen"), 9,
                                 &frmMain::reportWindowRequested);
    cmdSetup = AddCommand(QStringLiteral("Set&up"), QStringLiteral("cmdSetup"), 13, &frmMain::cmdSetup_Released);
    cmdHelp = AddCommand(QStringLiteral("&Help"), QStringLiteral("cmdHelp"), 15, &frmMain::cmdHelp_Released);
    cmdQuit = AddCommand(QStringLiteral("&Quit"), QStringLiteral("cmdQuit"), 16, &frmMain::cmdQuit_Released);

    // The two flags are toggles: their state is what the row beside them
    // shows, so that a screen reader announces it with the command.
    cmdSubdirectories->setCheckable(true);
    cmdConfirmFiles->setCheckable(true);

    // Evaluated when the button asks, not now, so IsReportWindowShown may be set after
    // construction. While it is unset the report window counts as not shown, and the button takes
    // the focus on hover.
    cmdReportScreen->takesFocusOnHover = [this] { return !IsReportWindowShown || !IsReportWindowShown(); };
}

// Lines a label up with its command. The command's position is relative to fraMenu while the label
// is a child of the window, so the frame's own offset is added. For "Specify files" that gives 120
// + 660 = 780 twips from the top.
void frmMain::PlaceRow(QLabel *label, QWidget *command, int leftTwips, int widthTwips)
{
    label->setGeometry(X(leftTwips), fraMenu->y() + command->y(), X(widthTwips), command->height());
}

void frmMain::BuildRows()
{
    const int rowWidth = kClientWidth - kRowLeft - kMenuLeft;
    lblSingleFile = NewLabel(this, "lblSingleFile");
    PlaceRow(lblSingleFile, cmdSingleFile, kRowLeft, rowWidth);
    lblDirectory = NewLabel(this, "lblDirectory");
    PlaceRow(lblDirectory, cmdSpecifyDirectory, kRowLeft, rowWidth);
    lblFiles = NewLabel(this, "lblFiles");
    PlaceRow(lblFiles, cmdSpecifyFiles, kRowLeft, rowWidth);
    // Starts out on the same spot as lblFiles. ShowTarget moves it to the right of the file name
    // once there is a text to explain.
    lblFiles2 = NewLabel(this, "lblFiles2");
    PlaceRow(lblFiles2, cmdSpecifyFiles, kRowLeft, rowWidth);

    lblSubdirectories = NewLabel(this, "lblSubdirectories");
    PlaceRow(lblSubdirectories, cmdSubdirectories, kRowLeft, kFlagWidth);
    lblSubdirectories2 = NewLabel(this, "lblSubdirectories2");
    PlaceRow(lblSubdirectories2, cmdSubdirectories, kFlagTextLeft, kClientWidth - kFlagTextLeft - kMenuLeft);
    lblConfirmFiles = NewLabel(this, "lblConfirmFiles");
    PlaceRow(lblConfirmFiles, cmdConfirmFiles, kRowLeft, kFlagWidth);
    lblConfirmFiles2 = NewLabel(this, "lblConfirmFiles2");
    PlaceRow(lblConfirmFiles2, cmdConfirmFiles, kFlagTextLeft, kClientWidth - kFlagTextLeft - kMenuLeft);
    lblSubdirectories->setText(QString::fromLatin1(kNo));
    lblSubdirectories2->setText(QString::fromLatin1(kSubfoldersNo));
    lblConfirmFiles->setText(QString::fromLatin1(kNo));
    lblConfirmFiles2->setText(QString::fromLatin1(kConfirmNo));
    ShowFlagStates();

    lblTypeOfPurge = NewLabel(this, "lblTypeOfPurge");
    lblTypeOfPurge->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceRow(lblTypeOfPurge, cmdTypeOfPurge, kRowLeft, rowWidth);

    // Gets no geometry here; StartUp places it beside the Setup command.
    lblSetupFilename = NewLabel(this, "lblSetupFilename");
}

void frmMain::BuildWebLink()
{
    lblWebLink = new QLabel(this);
    lblWebLink->setObjectName(QStringLiteral("lblWebLink"));
    const QString name = Unscramble(QString(strScrambledProductName));
    const QString address = DocumentationAddress();
    lblWebLink->setTextFormat(Qt::RichText);
    // Both values go through a single arg call, which replaces the markers in one pass. With two
    // chained calls, a percent sequence inside the address could be taken for a marker. Escaping
    // keeps characters such as & from being read as markup.
    lblWebLink->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), name.toHtmlEscaped()));
    lblWebLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external links on, Qt would open the address itself and not emit linkActivated, so
    // OpenWebPage would not be called.
    lblWebLink->setOpenExternalLinks(false);
    lblWebLink->setToolTip(address);
    // The label must have its final size before the move, which uses its width to end it at the
    // right margin and its height to centre it on the Quit row.
    lblWebLink->adjustSize();
    lblWebLink->move(X(kClientWidth - kMenuLeft) - lblWebLink->width(),
                     fraMenu->y() + cmdQuit->y() + (cmdQuit->height() - lblWebLink->height()) / 2);
    connect(lblWebLink, &QLabel::linkActivated, this,
            [this] { OpenWebPage(DocumentationAddress(), strTitle); });
}

// Call once after construction. The order matters: SetStartDefaults supplies the path that
// LoadSetupForNextRun reads, and the window is shown before the setup is loaded, so a message
// about an unreadable folder appears over a visible window.
void frmMain::StartUp()
{
    strProductName = Unscramble(QString(strScrambledProductName));
    strVersion = VersionText(QUILLON_VERSION_MAJOR, QUILLON_VERSION_MINOR);
    setWindowTitle(MainTitle(strProductName, strVersion));
    strTitle = windowTitle();

    intCharWidth = 123;

    blnSubdirectories = true;
    blnConfirmFiles = true;
    strDirpath.clear();
    strFilespec.clear();
    ClearSeveralFiles();

    picSaveSetup->hide();
    lblSetupFilename->setGeometry(lblDirectory->x(), fraMenu->y() + cmdSetup->y(), lblDirectory->width(),
                                  cmdSetup->height());
    lblSetupFilename->clear();
    lblSetupFilename->hide();

    SetStartDefaults();

    KeepOnScreen(this);
    show();

    LoadSetupForNextRun();
    // Taken before the flag rows are refreshed, because SubfoldersAction clears a target whose
    // folder cannot be read. The restore point then still holds the target as it was loaded.
    SaveRestorePoint();

    RefreshFlagRows();

    ShowTarget();

    cmdSpecifyDirectory->setFocus();
}

bool frmMain::IsTargetSpecified() const
{
    return !strDirpath.isEmpty() && !strFilespec.isEmpty();
}

// Redraws the folder and files rows from strDirpath and strFilespec without changing either. It
// does not touch the Subfolders row, so a caller that changes the folder has to refresh that row
// as well.
void frmMain::ShowTarget()
{
    lblFiles2->clear();
    // A folder or name holding control characters or bytes that are not
    // UTF-8 (a setup file may carry any) is shown escaped, as the report
    // shows it, so the rows never look like something else.
    const QString dirpath = ShownText(strDirpath);
    const QString filespec = ShownText(strFilespec);

    if (dirpath.size() > kFolderRowChars)
        SetFittedText(lblDirectory, ShortenPath(dirpath, kFolderRowChars));
    else if (!dirpath.isEmpty())
        SetFittedText(lblDirectory, dirpath);
    else
        lblDirectory->setText(strNotSpecified);

    // With a list in force the files row names its files, and lblFiles2 stays empty as cleared
    // above.
    const QList<QByteArray> severalFiles = SeveralFiles();
    if (!severalFiles.isEmpty()) {
        ShowSeveralFiles(severalFiles);
        ShowMultipleFilesHint();
        return;
    }
    // Removes what ShowSeveralFiles may have left behind, or a screen reader would go on reading
    // the earlier list.
    lblFiles->setToolTip(QString());
    lblFiles->setAccessibleDescription(QString());
    cmdSpecifyFiles->setAccessibleDescription(QString());
    SetFittedText(lblFiles, filespec.isEmpty() ? strNotSpecified : filespec);
    if (isVisible())
        repaint();

    const FilesExplanation explanation = ExplainFilespec(filespec);
    lblFiles2->setText(explanation.strText);
    // Where the assumed character width falls short of the real text (wide
    // letters), the explanation moves right rather than cover the name.
    const int assumed = X(FilesExplanationOffsetTwips(explanation, filespec.size(), intCharWidth));
    const int drawn = lblFiles->fontMetrics().horizontalAdvance(filespec) + X(120);
    // The larger offset wins. With lblFiles at x 144, an assumed offset of 200 and a drawn one of
    // 260 pixels, the explanation starts at 404; in a window 733 pixels wide that leaves it 329. A
    // name running past the edge leaves a width of zero, not a negative one.
    const int left = lblFiles->x() + std::max(assumed, drawn);
    lblFiles2->setGeometry(left, lblFiles->y(), std::max(0, width() - left), lblFiles->height());
    // lblFiles spans the whole row, so the explanation lies over it and has to be on top.
    lblFiles2->raise();

    ShowMultipleFilesHint();
}

void frmMain::ShowSeveralFiles(const QList<QByteArray> &names)
{
    // The row shows as many names as fit; the whole list is the row's
    // tooltip and the description of its command, for a screen reader.
    QStringList shown;
    for (const QByteArray &name : names)
        shown << ShownName(name);
    const QString text = SeveralFilesRowText(shown);
    const QFontMetrics metrics = lblFiles->fontMetrics();
    const int room = lblFiles->contentsRect().width();
    // Without any room to fit into, eliding would throw the names away, so the full text is set
    // instead.
    lblFiles->setText(room <= 0 ? text : metrics.elidedText(text, Qt::ElideRight, room));
    const QString list = shown.join(QLatin1Char('\n'));
    lblFiles->setToolTip(list);
    lblFiles->setAccessibleDescription(list);
    cmdSpecifyFiles->setAccessibleDescription(text);
    if (isVisible())
        repaint();
}

// Set strDirpath and strFilespec first: their current values are stored with the names and decide
// later whether the list still applies.
void frmMain::SetSeveralFiles(const QList<QByteArray> &names)
{
    m_severalFiles = {strDirpath, strFilespec, names};
}

// Gives the list only while the target is the one it was stored with. If it was set for "a.txt"
// and strFilespec becomes "*.bak", the result is empty. The stored names are not erased by this,
// so going back to "a.txt" in the same folder would bring them into force again; ClearSeveralFiles
// drops them for good.
QList<QByteArray> frmMain::SeveralFiles() const
{
    if (m_severalFiles.names.isEmpty() || m_severalFiles.strDirpath != strDirpath
        || m_severalFiles.strFilespec != strFilespec || strFilespec.isEmpty())
        return {};
    return m_severalFiles.names;
}

void frmMain::ClearSeveralFiles()
{
    m_severalFiles = {};
}

void frmMain::ShowMultipleFilesHint()
{
    lblSingleFile->setText(strFilespec.isEmpty() ? QString::fromLatin1(kMultipleFilesHint) : QString());
}

// Shows blnSubdirectories without changing it, unlike SubfoldersAction. With no folder the
// question has no meaning, so both labels are blank, whatever the flag holds.
void frmMain::ShowSubfolders()
{
    if (strDirpath.isEmpty()) {
        lblSubdirectories->clear();
        lblSubdirectories2->clear();
    } else if (blnSubdirectories) {
        lblSubdirectories->setText(QString::fromLatin1(kYes));
        lblSubdirectories2->setText(QString::fromLatin1(kSubfoldersYes));
    } else {
        lblSubdirectories->setText(QString::fromLatin1(kNo));
        lblSubdirectories2->setText(QString::fromLatin1(kSubfoldersNo));
    }
    ShowFlagStates();
}

// Reads the label texts, not the flags, so the rows must be set before this is called. A blank
// row, as when no folder is given, leaves the toggle unchecked even if blnSubdirectories is true.
void frmMain::ShowFlagStates()
{
    cmdSubdirectories->SetState(lblSubdirectories->text() == QLatin1String(kYes));
    cmdSubdirectories->setAccessibleDescription(lblSubdirectories2->text());
    cmdConfirmFiles->SetState(lblConfirmFiles->text() == QLatin1String(kYes));
    cmdConfirmFiles->setAccessibleDescription(lblConfirmFiles2->text());
}

// Runs the same actions as a click, so it flips the flags as well as showing them. It fits
// straight after a setup file has been loaded, because LoadSetupFromFile stores the flags the
// opposite way round; a second call would flip them again. ShowSubfolders shows the row without a
// flip.
void frmMain::RefreshFlagRows()
{
    SubfoldersAction();
    ConfirmFilesAction();
}

void frmMain::SubfoldersAction()
{
    // A file specification means nothing without a folder, so it goes too, and the flag is left
    // alone.
    if (strDirpath.isEmpty()) {
        strFilespec.clear();
        ShowTarget();
        return;
    }
    const auto n = CountSubfolders(strDirpath);
    // A negative count means the folder could not be read. The target is dropped whether or not
    // the message is shown, so that no run is left pointing at a folder that is out of reach.
    if (n < 0) {
        if (DriveAccessible(strDirpath))
            MsgBox(QStringLiteral("Error when attempting to access ") + ShownText(strDirpath) + QLatin1Char('.'),
                   QStringLiteral("Error"), MsgIcon::Warning);
        strDirpath.clear();
        strFilespec.clear();
        ShowTarget();
        return;
    }
    // Nothing to descend into: the flag becomes false whatever it was, and the row says why
    // instead of toggling.
    if (n == 0) {
        blnSubdirectories = false;
        lblSubdirectories->setText(QString::fromLatin1(kNo));
        lblSubdirectories2->setText(QString::fromLatin1(kNoSubfolders));
        ShowFlagStates();
        return;
    }
    blnSubdirectories = !blnSubdirectories;
    ShowSubfolders();
    // The setup no longer matches the file named in this row, so the name is removed.
    lblSetupFilename->clear();
}

void frmMain::ConfirmFilesAction()
{
    blnConfirmFiles = !blnConfirmFiles;
    lblConfirmFiles->setText(QString::fromLatin1(blnConfirmFiles ? kYes : kNo));
    lblConfirmFiles2->setText(QString::fromLatin1(blnConfirmFiles ? kConfirmYes : kConfirmNo));
    ShowFlagStates();
    lblSetupFilename->clear();
}

// Call after any change of type, passes or overwrites: PurgeTypeCaption hands this label's text to
// the runs, so a stale label would give them a stale description.
void frmMain::ShowPurgeType()
{
    // The button's position is relative to fraMenu, which itself starts 120 twips down, so adding
    // 150 puts the text 30 twips below the button's top edge. For this seventh command that is
    // 1980 + 150 = 2130 twips.
    lblTypeOfPurge->move(lblTypeOfPurge->x(), cmdTypeOfPurge->y() + Y(150));
    const int t = m_typeOfPurge->GetPurgeType();
    lblTypeOfPurge->setText(PurgeTypeLabelText(m_typeOfPurge->OptionCaption(t), m_typeOfPurge->GetNumberOfPasses(),
                                               m_typeOfPurge->GetNumOverwrites(), strOverwriteNoun));
}

void frmMain::cmdTypeOfPurge_Released()
{
    fraMenu->setEnabled(false);
    // The dialog is a separate window and is placed in screen coordinates, hence the frame's
    // position and not that of a child widget.
    const QRect frame = frameGeometry();
    PlaceWindow(m_typeOfPurge, QPoint(frame.left() + fraMenu->width() + X(250),
                                      frame.top() + cmdProcessFiles[2]->y() + Y(440)));
    ShowModal(m_typeOfPurge);
    fraMenu->setEnabled(true);
    ShowPurgeType();
    lblSetupFilename->clear();
}

void frmMain::cmdHelp_Released()
{
    emit helpRequested(0);
}

void frmMain::cmdQuit_Released()
{
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Quitting asks nothing and saves nothing; every window goes with it.
    event->accept();
    if (m_quitting)
        return;
    // Set before the other windows are closed, so that a close event reaching this window again in
    // the meantime returns above and does not repeat the loop.
    m_quitting = true;
    // Closed, not only hidden: the report window stops a run that is going
    // on, so nothing more is purged once the program is told to quit.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
    QCoreApplication::exit(0);
}

void frmMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only the title changes with the window state. strTitle is empty until StartUp has set it,
    // and a state change before then leaves the title as it is.
    if (windowState() & Qt::WindowMinimized)
        setWindowTitle(QString::fromLatin1(kMinimizedTitle));
    else if (!strTitle.isEmpty())
        setWindowTitle(strTitle);
}

bool frmMain::Subdirectories() const { return blnSubdirectories; }
bool frmMain::ConfirmFiles() const { return blnConfirmFiles; }
int frmMain::PurgeType() const { return m_typeOfPurge->GetPurgeType(); }
int frmMain::NumberOfPasses() const { return m_typeOfPurge->GetNumberOfPasses(); }
int frmMain::NumOverwrites() const { return m_typeOfPurge->GetNumOverwrites(); }
QString frmMain::PurgeTypeCaption() const { return lblTypeOfPurge->text(); }
void frmMain::SetNumFiles(qint64 count) { intNumFiles = count; }
