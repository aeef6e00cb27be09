/*
 * Checks a JSON value against the subset of JSON Schema keywords listed in kKnown and returns the
 * violations as text. SchemaViolations starts a Checker at the root, and Check calls itself for
 * references, alternatives, members and items, extending the path that each message begins with.
 * The whole schema stays in the checker so that references can be resolved from any depth. An
 * empty list means that no check failed.
 */
#include "run/testing/RecordSchema.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// A keyword outside this list is reported as a violation, so a schema that comes to use another
// one cannot pass with that rule unchecked.
const QStringList kKnown = {
    QStringLiteral("$schema"), QStringLiteral("$id"), QStringLiteral("title"), QStringLiteral("description"),
    QStringLiteral("$defs"), QStringLiteral("type"), QStringLiteral("const"), QStringLiteral("enum"),
    QStringLiteral("required"), QStringLiteral("properties"), QStringLiteral("additionalProperties"),
    QStringLiteral("items"), QStringLiteral("minimum"), QStringLiteral("maximum"), QStringLiteral("pattern"),
    QStringLiteral("anyOf"), QStringLiteral("$ref")};

// JSON numbers are read as doubles here, so an integer is a number without a fraction: 3.0 fits,
// 3.5 does not. An unknown type name fits nothing.
bool HasType(const QJsonValue &value, const QString &type)
{
    if (type == QLatin1String("object")) return value.isObject();
    if (type == QLatin1String("array")) return value.isArray();
    if (type == QLatin1String("string")) return value.isString();
    if (type == QLatin1String("boolean")) return value.isBool();
    if (type == QLatin1String("null")) return value.isNull();
    if (type == QLatin1String("number")) return value.isDouble();
    if (type == QLatin1String("integer"))
        return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
    return false;
}

class Checker {
public:
    explicit Checker(const QJsonObject &root) : root_(root) {}

    void Check(const QJsonValue &value, const QJsonObject &schema, const QString &where)
    {
        for (auto it = schema.begin(); it != schema.end(); ++it) {
            if (!kKnown.contains(it.key()))
                Fail(where, QStringLiteral("the checker does not know the keyword ") + it.key());
        }
        if (schema.contains(QStringLiteral("$ref"))) {
            // The 8 characters of the prefix are cut off, so #/$defs/file looks up file. The same
            // value is checked against the definition at the same path, and keywords beside the
            // reference still apply.
            const QString ref = schema.value(QStringLiteral("$ref")).toString();
            const QString prefix = QStringLiteral("#/$defs/");
            if (!ref.startsWith(prefix))
                Fail(where, QStringLiteral("unknown reference ") + ref);
            else
                Check(value, root_.value(QStringLiteral("$defs")).toObject().value(ref.mid(prefix.size())).toObject(),
                      where);
        }
        if (schema.contains(QStringLiteral("anyOf"))) {
            bool any = false;
            for (const QJsonValue &option : schema.value(QStringLiteral("anyOf")).toArray()) {
                // Each option gets its own checker, so that the failures of an option that does
                // not fit stay out of the result when another fits.
                Checker inner(root_);
                inner.Check(value, option.toObject(), where);
                any = any || inner.violations.isEmpty();
            }
            if (!any)
                Fail(where, QStringLiteral("fits none of anyOf"));
        }
        if (schema.contains(QStringLiteral("type"))) {
            const QJsonValue type = schema.value(QStringLiteral("type"));
            const QJsonArray types = type.isArray() ? type.toArray() : QJsonArray{type};
            bool fits = false;
            for (const QJsonValue &t : types)
                fits = fits || HasType(value, t.toString());
            // With the wrong type the remaining checks would add only follow-up messages, so the
            // value ends here.
            if (!fits) {
                Fail(where, QStringLiteral("not of type ") + QString::fromUtf8(QJsonDocument(types).toJson(QJsonDocument::Compact)));
                return;
            }
        }
        if (schema.contains(QStringLiteral("const")) && value != schema.value(QStringLiteral("const")))
            Fail(where, QStringLiteral("is not the constant"));
        if (schema.contains(QStringLiteral("enum")) && !schema.value(QStringLiteral("enum")).toArray().contains(value))
            Fail(where, QStringLiteral("is none of the enum"));
        if (value.isDouble()) {
            if (schema.contains(QStringLiteral("minimum")) && value.toDouble() < schema.value(QStringLiteral("minimum")).toDouble())
                Fail(where, QStringLiteral("below the minimum"));
            if (schema.contains(QStringLiteral("maximum")) && value.toDouble() > schema.value(QStringLiteral("maximum")).toDouble())
                Fail(where, QStringLiteral("above the maximum"));
        }
        if (value.isString() && schema.contains(QStringLiteral("pattern"))) {
            // The search is not anchored: the pattern b matches abc, and a schema has to write ^
            // and $ to cover the whole string.
            const QRegularExpression pattern(schema.value(QStringLiteral("pattern")).toString());
            if (!pattern.match(value.toString()).hasMatch())
                Fail(where, QStringLiteral("does not match ") + pattern.pattern());
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (const QJsonValue &name : schema.value(QStringLiteral("required")).toArray()) {
                if (!object.contains(name.toString()))
                    Fail(where, QStringLiteral("lacks ") + name.toString());
            }
            const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
            // A missing additionalProperties yields an undefined value, which differs from false,
            // so the object stays open to unknown members.
            const bool closed = schema.value(QStringLiteral("additionalProperties")) == QJsonValue(false);
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (properties.contains(it.key()))
                    Check(it.value(), properties.value(it.key()).toObject(), where + QLatin1Char('/') + it.key());
                else if (closed)
                    Fail(where, QStringLiteral("has the unknown member ") + it.key());
            }
        }
        if (value.isArray() && schema.contains(QStringLiteral("items"))) {
            const QJsonArray array = value.toArray();
            // Items are numbered from 0 in the path, for example /files/2/name.
            for (qsizetype i = 0; i < array.size(); ++i)
                Check(array.at(i), schema.value(QStringLiteral("items")).toObject(),
                      where + QLatin1Char('/') + QString::number(i));
        }
    }

    QStringList violations;

private:
    void Fail(const QString &where, const QString &what)
    {
        // The root has an empty path and is shown as a single slash.
        violations.append((where.isEmpty() ? QStringLiteral("/") : where) + QStringLiteral(": ") + what);
    }
    QJsonObject root_;
};

} // namespace

QJsonObject RunRecordSchema()
{
    QFile file(QStringLiteral(QUILLON_SOURCE_DIR "/docs/run-record.schema.json"));
    // A file that cannot be opened gives an empty object, and so does text that is not valid JSON;
    // SchemaViolations turns that into a message.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList SchemaViolations(const QJsonValue &value, const QJsonObject &schema)
{
    // An empty schema holds no rule and would accept any value, so it counts as a violation.
    if (schema.isEmpty())
        return {QStringLiteral("no schema")};
    Checker checker(schema);
    checker.Check(value, schema, QString());
    return checker.violations;
}
