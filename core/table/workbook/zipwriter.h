#ifndef ZIPWRITER_H
#define ZIPWRITER_H

#include <QByteArray>
#include <QString>
#include <QVector>

// Builds a zip archive in memory through libzip, its parts in the order
// they are added, each deflated or stored as it is.
//
//     ZipWriter zip;
//     zip.add("mimetype", type, ZipWriter::Stored);
//     zip.add("content.xml", content);
//     const QByteArray archive = zip.finish();
class ZipWriter
{
public:
    enum Method { Deflated, Stored };

    void add(const QString &name, const QByteArray &content, Method method = Deflated);
    // The archive; empty when libzip failed, which errorString() then says.
    QByteArray finish();
    QString errorString() const { return error; }

private:
    struct Part
    {
        QString name;
        QByteArray content;
        Method method;
    };
    QVector<Part> parts;
    QString error;
};

#endif // ZIPWRITER_H
