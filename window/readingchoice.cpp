/*
 * Fills two combo boxes with separators and encodings and reads the current choice back from them,
 * so the boxes hold the state. The constructor restores the stored choice through the same setters
 * that callers use. Only a user's pick or chooseSeparator writes to QSettings.
 */
#include "window/readingchoice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSettings>

namespace {

const QString separatorKey = QStringLiteral("reading/separator");
const QString encodingKey = QStringLiteral("reading/encoding");

QString tr(const char *text)
{
    return QCoreApplication::translate("ReadingChoice", text);
}

// Adds a value the list lacks at its end, so the caller gets an index that exists. The match is
// exact, case included.
int indexOf(QComboBox *box, const QString &data)
{
    const int at = box->findData(data);
    if (at >= 0)
        return at;
    box->addItem(data, data);
    return box->count() - 1;
}


} // namespace

ReadingChoice::ReadingChoice(QComboBox *separators, QComboBox *encodings)
    : separators(separators), encodings(encodings)
{
    separators->addItem(tr("Comma ,"), QStringLiteral(","));
    separators->addItem(tr("Semicolon ;"), QStringLiteral(";"));
    separators->addItem(tr("Tab"), QStringLiteral("\t"));
    separators->addItem(tr("Bar |"), QStringLiteral("|"));
    // Must stay the first entry: setEncoding falls back to index 0, and the empty data makes
    // encoding() return a default TextEncoding.
    encodings->addItem(tr("System (%1)").arg(TextEncoding::locale().name()), QString());
    for (const char *name : { "UTF-8", "windows-1252", "ISO-8859-1", "ISO-8859-15", "IBM850", "UTF-16" })
        encodings->addItem(QString::fromLatin1(name), QString::fromLatin1(name));

    const QSettings settings;
    const QString separator = settings.value(separatorKey).toString();
    // With nothing stored the string is empty, and the comma stays selected.
    if (separator.size() == 1)
        setSeparator(separator.at(0));
    setEncoding(TextEncoding::named(settings.value(encodingKey).toString().toLatin1()));

    // activated comes from the user's action, not from setCurrentIndex, so the setters store
    // nothing. The lambda uses this object, which must live as long as the boxes can signal.
    QObject::connect(separators, qOverload<int>(&QComboBox::activated), separators, [this] {
        QSettings().setValue(separatorKey, QString(this->separator()));
    });
    QObject::connect(encodings, qOverload<int>(&QComboBox::activated), encodings, [this] {
        QSettings().setValue(encodingKey, this->encodings->currentData().toString());
    });
}

QChar ReadingChoice::separator() const
{
    const QString data = separators->currentData().toString();
    return data.isEmpty() ? QLatin1Char(',') : data.at(0);
}

TextEncoding ReadingChoice::encoding() const
{
    const QString name = encodings->currentData().toString();
    return name.isEmpty() ? TextEncoding() : TextEncoding::named(name.toLatin1());
}

void ReadingChoice::setSeparator(QChar separator)
{
    separators->setCurrentIndex(indexOf(separators, QString(separator)));
}

void ReadingChoice::setEncoding(const TextEncoding &encoding)
{
    encodings->setCurrentIndex(encoding.isValid() ? indexOf(encodings, encoding.name()) : 0);
}

void ReadingChoice::chooseSeparator(QChar separator)
{
    setSeparator(separator);
    QSettings().setValue(separatorKey, QString(separator));
}

QString ReadingChoice::nameOf(QChar separator)
{
    return separator == QLatin1Char('\t') ? tr("tab") : QString(separator);
}
