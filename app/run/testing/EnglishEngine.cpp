/*
 * Sets the default locale to US English, then binds the engine; an empty result means success.
 */
#include "run/testing/EnglishEngine.h"

#include "run/PurgeEngine.h"

#include <QLocale>

QString BindEngineInEnglish()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString failure;
    if (BindEngine(&failure))
        return {};
    return failure.isEmpty() ? QStringLiteral("the engine could not be bound") : failure;
}
