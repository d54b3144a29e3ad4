#include <json_guard/json_guard.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <vector>

namespace JsonGuard {

namespace {

// The nesting Qt's JSON parser takes; deeper documents it refuses.
constexpr int c_maxNesting = 1024;

/*!
 * The offset of the first member name that its object names a second time
 * in \a text, -1 when there is none; -2 for nesting deeper than Qt's parser
 * takes; -(offset + 3) for a raw control character inside a string. Only
 * strings in name position count as names; text that is no JSON is left to
 * the parser, which refuses it.
 */
int repeatedMemberOffset(const QByteArray &text)
{
    struct Level
    {
        bool object = false;
        bool expectName = false;
        QSet<QByteArray> names;
    };
    std::vector<Level> levels;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        switch (text.at(i)) {
        case '{':
        case '[':
            if (int(levels.size()) >= c_maxNesting)
                return -2;
            levels.emplace_back();
            levels.back().object = text.at(i) == '{';
            levels.back().expectName = levels.back().object;
            break;
        case '}':
        case ']':
            if (!levels.empty())
                levels.pop_back();
            break;
        case ',':
            if (!levels.empty() && levels.back().object)
                levels.back().expectName = true;
            break;
        case ':':
            if (!levels.empty())
                levels.back().expectName = false;
            break;
        case '"': {
            const int start = i;
            bool escaped = false;
            for (++i; i < size && text.at(i) != '"'; ++i) {
                // A string holds no raw control character: it is written
                // escaped, and Qt's parser would take one as it stands.
                if (uchar(text.at(i)) < 0x20)
                    return -(i + 3);
                if (text.at(i) == '\\') {
                    escaped = true;
                    ++i;
                }
            }
            if (i >= size)
                return -1;
            if (levels.empty() || !levels.back().expectName)
                break;
            Level &level = levels.back();
            level.expectName = false;
            QByteArray name = text.mid(start, i + 1 - start);
            if (escaped) {
                // "\u0061" and "a" are one name: decoded as the only element
                // of an array, which holds no member to lose.
                const QJsonArray decoded = QJsonDocument::fromJson('[' + name + ']').array();
                if (decoded.size() == 1)
                    name = '"' + decoded.first().toString().toUtf8() + '"';
            }
            if (level.names.contains(name))
                return start;
            level.names.insert(name);
            break;
        }
        default:
            break;
        }
    }
    return -1;
}

} // namespace

QJsonDocument parseDocument(const QByteArray &text, QJsonParseError *error)
{
    const int refused = repeatedMemberOffset(text);
    if (refused == -1)
        return QJsonDocument::fromJson(text, error);
    if (error) {
        if (refused == -2) {
            error->error = QJsonParseError::DeepNesting;
            error->offset = 0;
        } else if (refused < -2) {
            error->error = QJsonParseError::IllegalValue;
            error->offset = -refused - 3;
        } else {
            error->error = QJsonParseError::IllegalValue;
            error->offset = refused;
        }
    }
    return QJsonDocument();
}

} // namespace JsonGuard
