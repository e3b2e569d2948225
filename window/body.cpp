#include "window/body.h"
#include "window/busycursor.h"
#include "core/timing.h"

#include <QElapsedTimer>

namespace {

// Red marks what needs a look: a warning, an error, or an output line that
// is not plain 7-bit ASCII (NUL counts as not plain).
QColor colourOf(const Message &message)
{
    switch (message.kind) {
    case Message::Warning:
    case Message::Error:
        return Qt::red;
    case Message::Info:
    case Message::Detail:
        return Qt::black;
    case Message::Line:
        break;
    }
    for (const QChar c : message.text) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return Qt::red;
    }
    return Qt::black;
}

} // namespace

Body::Body(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(this, &Body::log, Log, &LogArea::log);

    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog.setNameFilters({ tr("CSV File (*.csv)"), tr("Any (*, *.*)") });
    connect(LoadCSV, &QPushButton::clicked, &fileDialog, &QFileDialog::show);
    connect(&fileDialog, &QFileDialog::fileSelected, this, &Body::csvFileSelected);
    connect(MakeAliases, &QPushButton::clicked, this, &Body::makeAliases);
    // Nothing to write until a load succeeds.
    MakeAliases->setEnabled(false);
}

Body::~Body() = default;

void Body::csvFileSelected(const QString &fname)
{
    BusyCursor busy;
    core.load(fname);
    showMessages(core.takeMessages());
    MakeAliases->setEnabled(core.canWrite());
}

void Body::makeAliases()
{
    BusyCursor busy;
    core.makeAliases();
    showMessages(core.takeMessages());
}

void Body::showMessages(const Messages &messages)
{
    QElapsedTimer timer;
    timer.start();
    // Details go in their place among the others, shown while "Verbose" is ticked.
    for (int from = 0; from < messages.size();) {
        if (messages.at(from).kind == Message::Detail) {
            Log->vlog(messages.at(from++).text);
            continue;
        }
        QStringList texts;
        for (int i = from; i < messages.size() && messages.at(i).kind != Message::Detail; ++i)
            texts.append(messages.at(i).text);
        Log->logAll(texts, [&messages, from](int i) { return colourOf(messages.at(from + i)); });
        from += texts.size();
    }
    qCDebug(lcTiming, "log %d messages: %lld ms", messages.size(), timer.elapsed());
}
