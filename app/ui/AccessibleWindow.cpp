#include "ui/AccessibleWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kAnnouncedProperty[] = "quillonAnnouncedAsWindow";

QAccessibleInterface *WindowRoleFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Asked once per class of the widget's hierarchy, most derived first:
    // only that first question is answered, so the widget's own class wins.
    if (!widget || !widget->isWindow() || !widget->property(kAnnouncedProperty).toBool()
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void AnnounceAsWindow(QWidget *window)
{
    // Qt keeps its factories for the whole process; this one is added once.
    static const bool installed = [] {
        QAccessible::installFactory(WindowRoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(kAnnouncedProperty, true);
}
