/*
 * Builds a fixed-size modal notice from a read-only text box and one button. The button's click,
 * Escape and the frame's close button all end in one handler, which hides the dialog and hands the
 * focus to the button it was given at construction. Caption, text and label are set again on every
 * show and activation, from the version kept since construction.
 */
#include "help/frmCredits.h"

#include "ui/Seams.h"
#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kWidthTwips = 6600;
constexpr int kHeightTwips = 5400;

int X(int twips) { return TwipsToPixelsX(twips); }
int Y(int twips) { return TwipsToPixelsY(twips); }

}  // namespace

QString CreditsTitle()
{
    return QStringLiteral("About Quillon");
}

QString CreditsNotice(const QString &version)
{
    const QString br = QStringLiteral("\r\n");
    // With "2.30" the first line reads "Quillon 2.30"; an empty version gives plain "Quillon",
    // with no blank at its end.
    const QString name = version.isEmpty() ? QStringLiteral("Quillon") : QStringLiteral("Quillon ") + version;
    return name + br
        + QStringLiteral("Copyright (C) 2026 the Quillon authors") + br + br
        + QStringLiteral("Quillon is free software: you can redistribute it and/or modify it under the "
                         "terms of the GNU General Public License as published by the Free Software "
                         "Foundation, either version 3 of the License, or (at your option) any later "
                         "version.")
        + br + br
        + QStringLiteral("Quillon is distributed in the hope that it will be useful, but WITHOUT ANY "
                         "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
                         "PARTICULAR PURPOSE. See the GNU General Public License for more details.")
        + br + br
        + QStringLiteral("You should have received a copy of the GNU General Public License along with "
                         "Quillon, in the file LICENSE. If not, see <https://www.gnu.org/licenses/>.");
}

frmCredits::frmCredits(QWidget *helpWindow, QPushButton *helpClose, const QString &version)
    : QDialog(helpWindow)
    , m_helpClose(helpClose)
    , m_version(version)
{
    setObjectName(QStringLiteral("frmCredits"));
    setModal(true);
    setFixedSize(X(kWidthTwips), Y(kHeightTwips));

    txbMsg = new QPlainTextEdit(this);
    txbMsg->setObjectName(QStringLiteral("txbMsg"));
    txbMsg->setAccessibleName(QStringLiteral("Authorship and rights"));
    txbMsg->setReadOnly(true);
    // In twips the box runs from 240 down to 240 + (5400 - 750 - 360) = 4530, which leaves 120
    // free above the button at 5400 - 750 = 4650.
    txbMsg->setGeometry(X(240), Y(240), width() - X(480), height() - Y(750) - Y(360));

    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setFixedSize(X(1215), Y(375));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmCredits::cmdClose_Click);

    // Runs once, at construction. The left edge can lie outside the help window: over one 4000
    // twips wide the offset is (4000 - 6600) / 2 = -1300, so the notice sticks out equally on both
    // sides.
    if (helpWindow) {
        const QRect help = helpWindow->frameGeometry();
        PlaceWindow(this, QPoint(help.left() + (helpWindow->width() - width()) / 2, help.top() + Y(380)));
    }
    cmdClose->move((width() - cmdClose->width()) / 2, height() - Y(750));
    Fill();
}

void frmCredits::Fill()
{
    setWindowTitle(CreditsTitle());
    txbMsg->setPlainText(CreditsNotice(m_version).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cmdClose->setText(QStringLiteral("Close"));
}

bool frmCredits::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Fill();
    return QDialog::event(event);
}

void frmCredits::showEvent(QShowEvent *event)
{
    Fill();
    QDialog::showEvent(event);
    cmdClose->setFocus();
}

void frmCredits::cmdClose_Click()
{
    // Hide first: while this modal dialog is up, the window behind it takes no input.
    hide();
    if (m_helpClose)
        m_helpClose->setFocus();
}

// QDialog::reject is not called, so closing this way emits no rejected() signal and leaves the
// result code alone.
void frmCredits::reject()
{
    cmdClose_Click();
}
