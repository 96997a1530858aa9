// The launcher's stand-in: it records its arguments, one per line, and
// whether a start password came with it (as the SHA-1 of the password, never
// the password itself), into the file named by HX_LAUNCHER_RECORD, or on
// standard output without it. Then it ends.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QByteArray record;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString &argument : arguments)
        record += argument.toUtf8() + '\n';
    const QByteArray password = qgetenv("HX_START_PASSWORD");
    record += "password-sha1: "
        + (password.isEmpty() ? QByteArray("none")
                              : QCryptographicHash::hash(password, QCryptographicHash::Sha1).toHex())
        + '\n';
    const QString path = qEnvironmentVariable("HX_LAUNCHER_RECORD");
    if (path.isEmpty()) {
        fwrite(record.constData(), 1, size_t(record.size()), stdout);
        return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    file.write(record);
    return 0;
}
