#ifndef ALIASMODEL_H
#define ALIASMODEL_H

#include "window/aliastable.h"

#include <QAbstractTableModel>

#include <memory>

// The aliases of the last load as a table: a row per alias line, then one
// per alias a write would remove. Cells are made as a view asks for them,
// so a table of any size costs only what is on screen.
class AliasModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The short columns first, so that a narrow window still shows them.
    enum Column { Name, State, Line, Warnings, Members, OldMembers, ColumnCount };
    // The members of a changed alias with the difference marked, as HTML:
    // the members it loses struck out, those it gains in bold.
    static constexpr int MarkedRole = Qt::UserRole + 1;
    // The state, as AliasTable::State.
    static constexpr int StateRole = Qt::UserRole + 2;

    explicit AliasModel(QObject *parent = nullptr);

    void setTable(std::shared_ptr<const AliasTable> table);
    const AliasTable &table() const { return *aliases; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString stateName(AliasTable::State state);

private:
    QVariant display(const AliasTable::Alias &alias, int column) const;
    QVariant toolTip(const AliasTable::Alias &alias, int column) const;
    QString marked(const AliasTable::Alias &alias, int column) const;

    std::shared_ptr<const AliasTable> aliases;
};

#endif // ALIASMODEL_H
