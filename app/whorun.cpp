/*
 * Answers questions about where mail goes, and checks an aliases file, without a window. Both runs
 * first describe the local site from the options, then load a delivery view, and build the
 * expansion over the view's graph, so that order must stay. The view comes from a table converted
 * in memory or from an aliases file. Results go to standard output as tab-separated lines or one
 * JSON document, errors to standard error, and the returned number becomes the exit code.
 */
#include "app/whorun.h"
#include "app/commandline.h"
#include "app/optionstore.h"
#include "core/conversion.h"
#include "core/delivery/deliverychecks.h"
#include "core/delivery/deliveryview.h"
#include "core/delivery/wheresearch.h"
#include "core/printable.h"
#include "core/table/tablereader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Texts of the free functions here are looked up under the context "main", which their
// translations must use too.
QString tr(const char *text)
{
    return QCoreApplication::translate("main", text);
}

// Writes the text as it stands. Callers pass names and addresses through printable() one by one,
// since the tabs and line breaks between the fields must stay.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

void printError(const QString &text)
{
    print(stderr, QStringLiteral("quillet: %1\n").arg(printable(text)));
}

// The table, read whole first: standard input is read only once, and the
// rows naming an address are looked up in the table as written.
struct TableInput
{
    // Kept for the whole run: the conversion and the search for naming rows each read these bytes
    // from the start through a buffer of their own.
    QByteArray bytes;
    QString name;

    bool read(const OptionStore &store)
    {
        // Set before opening, as both the error below and later messages show it.
        name = tableArgument(store);
        QFile file;
        // "-" stands for standard input, opened by its descriptor 0.
        const bool opened = name == QLatin1String("-") ? file.open(0, QIODevice::ReadOnly)
                                                       : (file.setFileName(name), file.open(QIODevice::ReadOnly));
        if (!opened) {
            printError(tr("can't read %1: %2").arg(name, file.errorString()));
            return false;
        }
        bytes = file.readAll();
        return true;
    }
};

// A conversion or a table reader told how to read the table, as the
// command line says.
template<typename Reader>
void readAsTold(Reader &reader, const OptionStore &store)
{
    // Both readings of the table go through here. Were they told different encodings, separators
    // or sheets, the rows listed would not be those the aliases came from.
    reader.setEncoding(encodingArgument(store));
    reader.setSeparator(separatorArgument(store));
    reader.setSheet(sheetArgument(store));
}

bool load(Conversion &conversion, const OptionStore &store, const TableInput &input)
{
    conversion.setLineMessages(0);
    readAsTold(conversion, store);
    QBuffer buffer;
    buffer.setData(input.bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool loaded = conversion.load(&buffer, input.name);
    // Only errors are shown; other messages of the conversion are dropped, as the answer is about
    // delivery and not about the table.
    for (const Message &message : conversion.takeMessages()) {
        if (message.kind == Message::Error)
            printError(message.text);
    }
    return loaded;
}

// A row of the table that names an address: where it stands, its kind
// and its name.
struct NamingRow
{
    QString place;
    QString kind;
    QString name;
};

// The rows of the table as written (rules not applied) that name address
// among their members: the rows to edit when it goes.
QVector<NamingRow> rowsNaming(const OptionStore &store, const TableInput &input, const LocalSite &site,
                              const QString &address)
{
    QVector<NamingRow> found;
    Table table;
    TableReader reader;
    readAsTold(reader, store);
    QBuffer buffer;
    buffer.setData(input.bytes);
    buffer.open(QIODevice::ReadOnly);
    // A table that can't be read gives no rows and no message; the caller has already converted
    // the same bytes by then.
    if (!reader.read(&buffer, input.name, table))
        return found;
    QStringList names{ address };
    if (!address.contains(QLatin1Char('@'))) {
        names.append(address + QStringLiteral("@localhost"));
        for (const QString &domain : site.domains)
            names.append(address + QLatin1Char('@') + domain);
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const FieldRow &row = table.rows.at(r);
        // Field 0 is the kind, field 1 the name and the members start at field 2, so a shorter row
        // has none. Rows of other kinds are passed over.
        if (row.size() < 3 || (row.at(0) != RuleKind && row.at(0) != AliasKind))
            continue;
        for (int f = 2; f < row.size(); ++f) {
            const QString member = table.pool.string(row.at(f)).trimmed();
            // The whole member must match, letter case and outer blanks aside: "anna" does not
            // find "joanna".
            if (names.contains(member, Qt::CaseInsensitive)) {
                found.append(NamingRow{ table.rowNames.start(r + 1), table.pool.string(row.at(0)),
                                        table.pool.string(row.at(1)) });
                // A row is listed once, however many of its members match.
                break;
            }
        }
    }
    return found;
}

void printJson(const QJsonObject &document)
{
    // The version is put into a copy here, so that every document carries it. The output is UTF-8
    // whatever the locale, unlike that of print().
    QJsonObject versioned = document;
    versioned.insert(QStringLiteral("version"), 1);
    std::fputs(QJsonDocument(versioned).toJson(QJsonDocument::Indented).constData(), stdout);
}

// Shows the path to a target as one field, such as "root>admin".
QString joined(const QStringList &via)
{
    return printable(via.join(QLatin1Char('>')));
}

} // namespace

bool siteFromOptions(const OptionStore &store, bool systemUsers, LocalSite *site, QString *error)
{
    // A list given with "--users" takes the place of the system's users. Without one, systemUsers
    // decides whether those are read or the site is left with no users added here.
    const QString users = store.value(QStringLiteral("--users"), QString());
    if (!users.isEmpty()) {
        if (!site->readUsers(users, error))
            return false;
    } else if (systemUsers) {
        site->readSystemUsers();
    }
    // A domain given on the command line is used instead of the configured ones, not besides them.
    const QString domain = store.value(QStringLiteral("--domain"), QString());
    if (domain.isEmpty())
        site->readConfiguredDomains();
    else
        site->addDomain(domain);
    site->root = store.value(QStringLiteral("--root"), QString());
    return true;
}

int runWho(const OptionStore &store)
{
    const bool json = store.contains(QStringLiteral("--json"));
    LocalSite site;
    QString error;
    if (!siteFromOptions(store, true, &site, &error)) {
        printError(error);
        return 1;
    }
    TableInput input;
    Conversion conversion;
    DeliveryView view;
    // With "-r" the answer is about the table as it would convert now, without it about the
    // aliases file already written.
    if (store.contains(QStringLiteral("-r"))) {
        if (!input.read(store) || !load(conversion, store, input))
            return 1;
        view.readLines(conversion);
    } else if (!view.readFile(outputArgument(store))) {
        printError(view.errorString());
        return 1;
    }
    const PostfixExpansion expansion(view.graph(), site);
    if (store.contains(QStringLiteral("--who"))) {
        const QString name = store.value(QStringLiteral("--who"), QString());
        // The graph is searched by folded key, so the name must be folded the same way before it
        // is looked up and expanded.
        const QByteArray key = view.graph().fold(name.toUtf8());
        // An unknown name is an error, unlike an address that "--where" finds nowhere, which gives
        // empty lists and 0.
        if (view.graph().find(key) < 0) {
            printError(tr("\"%1\" is no alias in %2")
                               .arg(name, store.contains(QStringLiteral("-r")) ? input.name : outputArgument(store)));
            return 1;
        }
        // Filled for JSON only, which is printed as one document at the end; text lines go out as
        // they are found.
        QJsonArray targets;
        for (const FinalTarget &target : expansion.expand(key)) {
            if (json) {
                targets.append(QJsonObject{ { QStringLiteral("kind"), FinalTarget::kindName(target.kind) },
                                            { QStringLiteral("target"), target.text },
                                            { QStringLiteral("via"), QJsonArray::fromStringList(target.via) } });
            } else {
                print(stdout, FinalTarget::kindName(target.kind) + QLatin1Char('\t') + printable(target.text)
                                      + QLatin1Char('\t') + joined(target.via) + QLatin1Char('\n'));
            }
        }
        if (json)
            printJson({ { QStringLiteral("who"), name }, { QStringLiteral("targets"), targets } });
        return 0;
    }
    const QString address = store.value(QStringLiteral("--where"), QString());
    QJsonArray aliases;
    for (const AliasReach &reach : whereIs(view.graph(), expansion, site, address.toUtf8())) {
        const QString alias = view.graph().entry(reach.alias).name();
        if (json) {
            aliases.append(QJsonObject{ { QStringLiteral("alias"), alias },
                                        { QStringLiteral("via"), QJsonArray::fromStringList(reach.via) } });
        } else {
            print(stdout, printable(alias) + QLatin1Char('\t') + joined(reach.via) + QLatin1Char('\n'));
        }
    }
    // Stays empty without "-r", as there is no table to edit then; the JSON document still has its
    // "rows".
    QJsonArray rows;
    if (store.contains(QStringLiteral("-r"))) {
        for (const NamingRow &row : rowsNaming(store, input, site, address)) {
            if (json) {
                rows.append(QJsonObject{ { QStringLiteral("row"), row.place }, { QStringLiteral("kind"), row.kind },
                                         { QStringLiteral("name"), row.name } });
            } else {
                // Alias lines come first and row lines after them. A row line has its place, a
                // tab, then kind and name parted by a space.
                print(stdout, printable(row.place) + QLatin1Char('\t') + row.kind + QLatin1Char(' ')
                                      + printable(row.name) + QLatin1Char('\n'));
            }
        }
    }
    if (json)
        printJson({ { QStringLiteral("where"), address }, { QStringLiteral("aliases"), aliases },
                    { QStringLiteral("rows"), rows } });
    return 0;
}

int runFileCheck(const OptionStore &store)
{
    LocalSite site;
    QString error;
    // The system's own users are not read for a check; only "--users" brings any in.
    if (!siteFromOptions(store, false, &site, &error)) {
        printError(error);
        return 1;
    }
    // Without "--root" this is false, whatever files the machine running the check has.
    site.readsFiles = store.contains(QStringLiteral("--root"));
    const QString path = outputArgument(store);
    DeliveryView view;
    if (!view.readFile(path)) {
        printError(view.errorString());
        return 1;
    }
    const PostfixExpansion expansion(view.graph(), site);
    // A flood is cut short as a table's warnings are.
    Warnings warnings;
    for (const DeliveryProblem &problem : DeliveryChecks(view.graph(), expansion, site).run()) {
        // The alias number of a problem serves both as index into the entries, for the line, and
        // to find its origin, which starts the text.
        warnings.add(view.aliases().entries().at(problem.alias).line,
                     view.origin(problem.alias) + QLatin1String(": ") + problem.text);
    }
    const int found = warnings.count();
    for (const Message &message : warnings.take())
        print(stderr, QStringLiteral("quillet: warning: %1\n").arg(printable(message.text)));
    int aliases = 0;
    view.graph().forEachAlias([&](int) { ++aliases; });
    print(stdout, tr("%1: aliases %2, warnings %3\n").arg(printable(path)).arg(aliases).arg(found));
    // 2 tells a file that was checked and has warnings from one that could not be checked, which
    // gives 1.
    return found == 0 ? 0 : 2;
}
