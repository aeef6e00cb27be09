// What a test of whole runs needs first: numbers and dates in the reports as
// an English (US) system writes them, and the real engine bound as the
// program binds it. Returns why the engine could not be bound, or nothing.
#pragma once

#include <QString>

QString BindEngineInEnglish();
