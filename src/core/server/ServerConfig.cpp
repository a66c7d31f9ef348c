#include "server/ServerConfig.h"

#include <QRegularExpression>

#include "settings/TIniPlus.h"

namespace {

// password = value, the value bare or in single quotes with backslash escapes
const QRegularExpression &keyValue()
{
    static const QRegularExpression re(QStringLiteral(
                                           R"(\bpassword\s*=\s*('(?:[^'\\]|\\.)*'?|\S*))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// postgresql://user:secret@host
const QRegularExpression &uriUser()
{
    static const QRegularExpression re(QStringLiteral(R"((postgres(?:ql)?://[^:/@\s]*):[^@\s]*@)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// ...?password=secret&...
const QRegularExpression &uriParam()
{
    static const QRegularExpression re(QStringLiteral(R"(([?&])password=[^&\s]*&?)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

namespace ServerConfig {

QString fromSettings(const TIniPlus &ini)
{
    return ini.ReadString(Section, Key, QString()).trimmed();
}

QString stationFromSettings(const TIniPlus &ini)
{
    return ini.ReadString(Section, StationKey, QString()).trimmed();
}

QString withoutPassword(const QString &conninfo)
{
    QString out = conninfo;
    out.replace(uriParam(), QStringLiteral("\\1"));
    out.replace(keyValue(), QString());
    out.replace(uriUser(), QStringLiteral("\\1@"));
    return out.simplified();
}

QString withConnectTimeout(const QString &conninfo, int seconds)
{
    if (conninfo.contains(QStringLiteral("connect_timeout"), Qt::CaseInsensitive))
        return conninfo;
    // A URI takes its options after '?'.
    if (conninfo.startsWith(QStringLiteral("postgres"), Qt::CaseInsensitive)
        && conninfo.contains(QStringLiteral("://")))
        return conninfo
               + (conninfo.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
               + QStringLiteral("connect_timeout=%1").arg(seconds);
    return conninfo + QStringLiteral(" connect_timeout=%1").arg(seconds);
}

QString redacted(const QString &text)
{
    QString out = text;
    out.replace(uriParam(), QStringLiteral("\\1"));
    out.replace(keyValue(), QStringLiteral("password=***"));
    out.replace(uriUser(), QStringLiteral("\\1:***@"));
    return out;
}

} // namespace ServerConfig
