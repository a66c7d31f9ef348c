#include "server/ConnInfo.h"

#include <utility>
#include <vector>

#include <QStringList>
#include <QUrl>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// key = value pairs the way libpq reads them: spaces around '=', values bare or in single
// quotes, a backslash taking the next character as it is.
Pairs keyValues(const QString &s)
{
    Pairs out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipSpace = [&] {
        while (i < n && s[i].isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && s[i] != u'=' && !s[i].isSpace())
            ++i;
        const QString key = s.mid(keyStart, i - keyStart).toLower();
        skipSpace();
        if (i >= n || s[i] != u'=')
            break; // libpq refuses such a string; it says why when it is used
        ++i;
        skipSpace();
        QString value;
        const bool quoted = i < n && s[i] == u'\'';
        if (quoted)
            ++i;
        while (i < n && (quoted ? s[i] != u'\'' : !s[i].isSpace())) {
            if (s[i] == u'\\' && i + 1 < n)
                ++i;
            value += s[i++];
        }
        if (quoted && i < n)
            ++i;
        out.emplace_back(key, value);
    }
    return out;
}

Pairs uriParams(const QString &s)
{
    Pairs out;
    const qsizetype q = s.indexOf(u'?');
    if (q < 0)
        return out;
    for (const QString &part : s.mid(q + 1).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        const QString key = part.left(eq < 0 ? part.size() : eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        out.emplace_back(QUrl::fromPercentEncoding(key.toUtf8()).toLower(),
                         QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return out;
}

// The user information of a URI: "user:secret" in postgresql://user:secret@host/db.
QString uriUserInfo(const QString &s)
{
    const qsizetype start = s.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = start;
    while (end < s.size() && s[end] != u'/' && s[end] != u'?')
        ++end;
    const QString authority = s.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(u'@');
    return at < 0 ? QString() : authority.left(at);
}

QString quoted(const QString &value)
{
    if (!value.isEmpty() && !value.contains(u' ') && !value.contains(u'\'')
        && !value.contains(u'\\'))
        return value;
    QString out = value;
    out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    out.replace(QStringLiteral("'"), QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

QString appended(const QString &conninfo, const QString &key, const QString &value)
{
    return conninfo + (conninfo.isEmpty() ? QString() : QStringLiteral(" ")) + key + u'='
           + quoted(value);
}

QString decoded(const QString &s)
{
    return QUrl::fromPercentEncoding(s.toUtf8());
}

// postgresql://user@host1:5432,host2/dbname?key=value as key=value pairs.
QString uriAsKeyValues(const QString &uri)
{
    const QString s = uri.trimmed();
    QString out;
    const QString user = uriUserInfo(s).section(u':', 0, 0);
    if (!user.isEmpty())
        out = appended(out, QStringLiteral("user"), decoded(user));
    qsizetype start = s.indexOf(QStringLiteral("://")) + 3;
    const qsizetype at = s.indexOf(u'@', start);
    qsizetype end = start;
    while (end < s.size() && s[end] != u'/' && s[end] != u'?')
        ++end;
    if (at >= 0 && at < end)
        start = at + 1;
    QStringList hosts;
    QStringList ports;
    bool anyPort = false;
    for (const QString &hostPort : s.mid(start, end - start).split(u',')) {
        // [::1]:5432, host:5432 or host
        const qsizetype close = hostPort.startsWith(u'[') ? hostPort.indexOf(u']') : -1;
        const qsizetype colon = hostPort.indexOf(u':', close < 0 ? 0 : close);
        QString host = colon < 0 ? hostPort : hostPort.left(colon);
        if (close >= 0)
            host = host.mid(1, close - 1);
        hosts << decoded(host);
        ports << (colon < 0 ? QString() : hostPort.mid(colon + 1));
        anyPort = anyPort || colon >= 0;
    }
    if (!hosts.join(QString()).isEmpty())
        out = appended(out, QStringLiteral("host"), hosts.join(u','));
    if (anyPort)
        out = appended(out, QStringLiteral("port"), ports.join(u','));
    if (end < s.size() && s[end] == u'/') {
        const qsizetype q = s.indexOf(u'?', end);
        const QString db = decoded(s.mid(end + 1, q < 0 ? -1 : q - end - 1));
        if (!db.isEmpty())
            out = appended(out, QStringLiteral("dbname"), db);
    }
    for (const auto &[key, value] : uriParams(s))
        out = appended(out, key, value);
    return out;
}

} // namespace

namespace ConnInfo {

bool isUri(const QString &conninfo)
{
    const QString s = conninfo.trimmed();
    return s.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
           || s.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

QString value(const QString &conninfo, const QString &key)
{
    QString found;
    for (const auto &[k, v] : isUri(conninfo) ? uriParams(conninfo) : keyValues(conninfo)) {
        if (k == key.toLower())
            found = v.isNull() ? QStringLiteral("") : v;
    }
    return found;
}

bool hasPassword(const QString &conninfo)
{
    if (!value(conninfo, QStringLiteral("password")).isNull())
        return true;
    return isUri(conninfo) && uriUserInfo(conninfo).contains(u':');
}

QString keyValueForm(const QString &conninfo)
{
    return isUri(conninfo) ? uriAsKeyValues(conninfo) : conninfo.trimmed();
}

QString withBounds(const QString &conninfo, const Bounds &b)
{
    QString out = keyValueForm(conninfo);
    const std::pair<const char *, int> numbers[] = {
        {"connect_timeout", b.connectTimeoutS},  {"keepalives", 1},
        {"keepalives_idle", b.keepalivesIdleS},  {"keepalives_interval", b.keepalivesIntervalS},
        {"keepalives_count", b.keepalivesCount}, {"tcp_user_timeout", b.tcpUserTimeoutMs},
    };
    for (const auto &[key, number] : numbers) {
        if (value(out, QLatin1String(key)).isNull())
            out = appended(out, QLatin1String(key), QString::number(number));
    }
    // The statement bound travels in "options"; the user's own options are kept before it.
    const QString options = value(out, QStringLiteral("options"));
    if (!options.contains(QStringLiteral("statement_timeout"))) {
        const QString bound = QStringLiteral("-c statement_timeout=%1").arg(b.statementTimeoutMs);
        out = appended(out, QStringLiteral("options"),
                       options.isEmpty() ? bound : options + u' ' + bound);
    }
    return out;
}

} // namespace ConnInfo
