#include "platform/NameBytes.h"

namespace {

// Where a byte that is not part of valid UTF-8 goes in a NameText: a low
// surrogate of its own, which valid UTF-8 never yields.
constexpr char16_t kByteBase = 0xDC00;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at data[at] and its code point, or
// 0 when the byte there does not start one (overlong forms, surrogates and
// code points past U+10FFFF are not valid).
int ValidSequence(const unsigned char *data, qsizetype size, qsizetype at, char32_t *codePoint)
{
    const unsigned char b = data[at];
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    }
    int length;
    char32_t value;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    const unsigned char second = data[at + 1];
    if (second < low || second > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(data[at + i]))
            return 0;
        value = (value << 6) | (data[at + i] & 0x3F);
    }
    *codePoint = value;
    return length;
}

void AppendHex(QString &out, const char *prefix, uint value, int digits)
{
    out += QLatin1String(prefix);
    out += QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Characters that end, break or reorder a line of the report, or are not
// seen at all (format characters: zero-width space, byte-order mark, word
// joiner, the bidirectional controls, tag characters), so that a name
// holding one could pass for another line or another name.
bool Hides(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || QChar::category(c) == QChar::Other_Format;
}

} // namespace

QString NameText(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    for (qsizetype at = 0; at < size;) {
        char32_t codePoint = 0;
        const int length = ValidSequence(data, size, at, &codePoint);
        if (length == 0) {
            text += QChar(char16_t(kByteBase + data[at]));
            ++at;
            continue;
        }
        if (codePoint >= 0x10000) {
            const char32_t rest = codePoint - 0x10000;
            text += QChar(char16_t(0xD800 + (rest >> 10)));
            text += QChar(char16_t(0xDC00 + (rest & 0x3FF)));
        } else {
            text += QChar(char16_t(codePoint));
        }
        at += length;
    }
    return text;
}

QByteArray NameBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) {
            bytes += QStringView(text).mid(i, 2).toUtf8();
            ++i;
        } else if (c >= kByteBase + 0x80 && c <= kByteBase + 0xFF) {
            bytes += char(c - kByteBase);
        } else {
            bytes += QStringView(text).mid(i, 1).toUtf8();
        }
    }
    return bytes;
}

QString ShownName(const QByteArray &bytes)
{
    return ShownText(NameText(bytes));
}

QString ShownText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            if (Hides(codePoint)) {
                AppendHex(shown, "\\U", codePoint, 8);
            } else {
                shown += text.at(i);
                shown += text.at(i + 1);
            }
            ++i;
        } else if (c >= kByteBase + 0x80 && c <= kByteBase + 0xFF) {
            AppendHex(shown, "\\x", c - kByteBase, 2);
        } else if (QChar::isSurrogate(c)) {
            AppendHex(shown, "\\u", c, 4);
        } else if (c == u'\\') {
            shown += QLatin1String("\\\\");
        } else if (c == u'\r') {
            shown += QLatin1String("\\r");
        } else if (c == u'\n') {
            shown += QLatin1String("\\n");
        } else if (c == u'\t') {
            shown += QLatin1String("\\t");
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(shown, "\\x", c, 2);
        } else if (Hides(c)) {
            AppendHex(shown, "\\u", c, 4);
        } else {
            shown += text.at(i);
        }
    }
    return shown;
}
