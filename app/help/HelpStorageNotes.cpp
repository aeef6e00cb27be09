#include "help/HelpText.h"

#include "platform/StorageSentences.h"

#include <QDir>

// The general paragraph says what overwriting cannot reach anywhere; this one
// says what applies on this computer, for the volume that holds the user's
// files. It is asked each time the help text is built, so a help opened after
// a volume was mounted elsewhere still tells the truth about the home folder.
QStringList StorageNoteParagraphs(int section)
{
    Q_UNUSED(section);
    const QStringList sentences = StorageSentencesForPath(QDir::homePath());
    if (sentences.isEmpty())
        return {};
    return {QStringLiteral("On this computer, for the volume that holds your home folder (%1): %2")
                .arg(QDir::homePath(), sentences.join(QLatin1Char(' ')))};
}
