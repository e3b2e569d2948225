#ifndef MEMBERFORMS_H
#define MEMBERFORMS_H

#include "core/aliases/mailsystems.h"
#include "core/message.h"
#include "core/table/table.h"

#include <QCoreApplication>
#include <QHash>

#include <vector>

// The members of a table that the mail system needs written otherwise
// than the table has them (a command with blanks in quotes, say), and those
// it reads otherwise anyway. Every text of the table is looked at
// once, whatever number of rows hold it; most need no closer look.
//
//     MemberForms forms;
//     forms.find(table);
//     forms.warnMisread(table, warnings);
//     ... forms.written(field) ...
class MemberForms
{
    Q_DECLARE_TR_FUNCTIONS(MemberForms)

public:
    // The mail system the members are written for (by default the
    // standard one); the lines made with these forms are written for it too.
    void setMailSystem(const MailSystem &s) { system = &s; }
    const MailSystem &mailSystem() const { return *system; }
    // Looks at the texts of table; the written forms join its pool.
    void find(Table &table);
    // Warns about each member, and each field of a rule, that the mail
    // system reads as something else, on the rows as written.
    void warnMisread(const Table &table, Warnings &warnings) const;
    // The field to write for the member field.
    int written(int field) const
    {
        const int form = size_t(field) < forms.size() ? forms[size_t(field)] : -1;
        return form >= 0 ? form : field;
    }
    void clear();
    // Why the member field can't be written for the mail system at all,
    // or an empty string; forms.anyRefused() tells whether one can't.
    QString refusal(int field) const { return refusals.value(field); }
    bool anyRefused() const { return !refusals.isEmpty(); }

private:
    QString readAs(const QString &member) const;
    bool misread(int field) const { return size_t(field) < forms.size() && forms[size_t(field)] == Misread; }

    // By field: the field its written form is, or -1 when it is written as
    // it is, or Misread; empty when every member is written as it is.
    enum : int { Misread = -2 };
    std::vector<int> forms;
    const MailSystem *system = &MailSystems::standard();
    bool misreadFound = false;
    QHash<int, QString> refusals;
};

#endif // MEMBERFORMS_H
