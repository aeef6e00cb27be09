#include "help/HelpText.h"

// The storage assessment adds its sentences here; until then the general
// paragraph on what overwriting cannot reach stands alone.
QStringList StorageNoteParagraphs(int section)
{
    Q_UNUSED(section);
    return {};
}
