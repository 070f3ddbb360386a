#pragma once

#include "platform/fb/attachment.h"
#include "platform/fb/credentials.h"
#include "platform/fb/dataset.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/money/money.h"
#include "platform/report/reportdata.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace pv {

struct RunState;

// The main data module: the connections to the main and documents databases, the read-only
// transactions every list and look-up reads through, the settings store and the few lists many
// screens share. One instance lives for the whole run; Tdm::instance() reaches it.
//
// Nothing here writes on a screen's behalf: every user action that writes is a unit of work
// (fb::UnitOfWork on mainDatabase(), or on both databases) in its subsystem's store, which
// commits it whole or not at all. Lists read committed data and are refreshed after a unit
// commits.
class Tdm {
public:
    // Connects the main database and then the documents database; a failure shows its message
    // and leaves the module unconnected (isConnected() false), which ends the run.
    Tdm(const RunState& run, const fb::Credentials& credentials);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    static Tdm& instance();
    static bool exists();
    bool isConnected() const;

    fb::Attachment& mainDatabase() { return main_; }
    fb::Attachment& documentsDatabase() { return documents_; }
    // Read only and read committed: it sees what other workstations committed, holds nothing back
    // and costs the server nothing to keep open. Every list, look-up and check reads through it.
    fb::Transaction& reading();
    fb::Transaction& readingDocuments();

    // After the server dropped the connections: both are opened again, and the shared lists read
    // anew. Throws the engine's error when the server is still away.
    void reconnect();
    // Closes both connections (the restore of a backup replaces the files); nothing of the data
    // module may be used afterwards.
    void disconnect();

    // The insurers ("select * from seguros order by nombre"), opened by their first reader.
    fb::DataSet& IbqSeguros();
    // Reads the shared lists again (after another workstation or a unit of work changed them).
    void reloadSharedLists();
    // The patient-label rows, "Etiquetas" to the label template.
    report::MemoryTable& CdsEtiPac() { return *cdsEtiPac_; }

    // Settings store over CONFIG2 (EMP 0, per user: 0 the practice, -1 the administrator). A
    // reader that finds no row stores one with the default (a unit of work of its own) and returns
    // the default; a NULL value column reads as empty, 0 or an invalid date. A writer updates the
    // one value column of an existing row or inserts a row: on its own, as a unit of work, or
    // inside the caller's unit when given its transaction.
    QString LoadCfgStr(const QString& key, const QString& defaultValue, int user = 0);
    int LoadCfgInt(const QString& key, int defaultValue, int user = 0);
    Money LoadCfgNum(const QString& key, Money defaultValue, int user = 0);
    QDateTime LoadCfgDat(const QString& key, const QDateTime& defaultValue, int user = 0);
    void SaveCfgStr(const QString& key, const QString& value, int user = 0);
    void SaveCfgInt(const QString& key, int value, int user = 0);
    void SaveCfgNum(const QString& key, Money value, int user = 0);
    void SaveCfgDat(const QString& key, const QDateTime& value, int user = 0);
    void SaveCfgStr(fb::Transaction& writer, const QString& key, const QString& value, int user = 0);
    void SaveCfgInt(fb::Transaction& writer, const QString& key, int value, int user = 0);
    void SaveCfgDat(fb::Transaction& writer, const QString& key, const QDateTime& value, int user = 0);

    // Every user's and practitioner's name as stored, by number: for lists that name the author
    // or owner of their rows.
    QHash<int, QString> userNames();

    // The highest value of an integer column (0 for an empty table); names are checked.
    qint64 MaxValue(const QString& table, const QString& column);
    qint64 NextGeneratorValue(const QString& generator);

private:
    QVariant loadSetting(const QString& key, int user, const char* column, const QVariant& defaultValue);
    void saveSetting(fb::Transaction& writer, const QString& key, int user, const char* column,
                     const QVariant& value);
    void saveSetting(const QString& key, int user, const char* column, const QVariant& value);

    fb::Attachment main_;
    fb::Attachment documents_;
    std::unique_ptr<fb::Transaction> reading_;
    std::unique_ptr<fb::Transaction> readingDocuments_;
    std::unique_ptr<fb::DataSet> insurers_;
    std::unique_ptr<report::MemoryTable> cdsEtiPac_;
};

// The shared appointment text (TEXTO): surnames, a comma and the name, at most 93 characters.
QString appointmentText(const QString& app1, const QString& app2, const QString& nombre);

// Closes the data set, gives it the select and its parameters, and opens it; true when it has
// rows.
bool OpenDataSetSql(fb::DataSet& dataSet, const QString& sql, const std::map<QString, QVariant>& params = {});

} // namespace pv
