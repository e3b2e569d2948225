#ifndef ALIASFILTER_H
#define ALIASFILTER_H

#include <QSortFilterProxyModel>

class AliasModel;

// The aliases a view shows, and in what order: those whose name or
// members hold the filter's text (letter case aside), all of them or only
// those a write changes; sorted by any column, the table's order among
// equals. The cells are compared as the model holds them, so a sort of
// many rows stays quick.
class AliasFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AliasFilter(AliasModel *aliases, QObject *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return filterText; }
    void setChangesOnly(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    AliasModel *aliases;
    QString filterText;
    QByteArray asciiText; // filterText in lower case, when it is ASCII
    bool changesOnly = false;
};

#endif // ALIASFILTER_H
