// "Single file" with the real file dialog, then Quit: nothing may be left in
// the user's configuration folder that tells where the purged file lived
// (Qt's dialog would keep its history and last folder in QtProject.conf).
// XDG_CONFIG_HOME is set before the application starts, since Qt reads it
// once per process.
#include "main/testing/MainWindowFixture.h"
#include "ui/testing/ScriptedUser.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class SingleFileTraceTest : public QObject {
    Q_OBJECT

public:
    QString config;

private slots:
    void singleFileAndQuitWriteNothing()
    {
        QTemporaryDir files;
        const QString picked = files.filePath("secret plans.txt");
        WriteBytes(picked, "x");
        auto w = StartMainWindow();
        // The dialog opens in the file's own folder, as it does once the
        // user has been there, whatever folder the test was started in.
        w->strDirpath = files.path();
        w->show();
        // The user types the file's path into the dialog's name field and
        // accepts, from the event loop the dialog runs. Typed again should the
        // dialog clear the field while its file list catches up with the
        // folder; accepted once the field holds it.
        bool answered = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(top);
                auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                if (dialog && dialog->isVisible() && name) {
                    answered = true;
                    if (name->text() != picked)
                        name->setText(picked);
                    else
                        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
            }
        });
        answer.start(20);
        QVERIFY(ScriptedUser::click(w.get(), "cmdSingleFile"));
        QVERIFY(answered);
        QCOMPARE(w->strFilespec, QString("secret plans.txt"));
        QVERIFY(ScriptedUser::click(w.get(), "cmdQuit"));
        w.reset();
        QCoreApplication::processEvents();

        QStringList written;
        QDirIterator it(config, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            written << it.next();
        QCOMPARE(written, QStringList());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    SingleFileTraceTest test;
    test.config = config.path();
    return QTest::qExec(&test, argc, argv);
}

#include "SingleFileTrace_test.moc"
