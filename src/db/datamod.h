#pragma once

#include "platform/fb/attachment.h"
#include "platform/fb/credentials.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/money/money.h"
#include "platform/report/reportdata.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace pv {

struct RunState;

// The main data module: the connections to the main and documents databases with one long-lived
// transaction each (read committed, record versions, no wait), the general statements, the
// shared data sets many screens reuse, the settings store and the SQL helpers. One instance
// lives for the whole run; Tdm::instance() reaches it.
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

    fb::Attachment& Ibdb() { return ibdb_; }
    fb::Attachment& IbdbDoc() { return ibdbDoc_; }
    fb::Transaction& Ibt();
    fb::Transaction& IbtDoc();

    // Shared data sets (declared, opened by the screens that use them).
    fb::DataSet& IbqBuscar() { return shared("IbqBuscar"); }
    fb::DataSet& IbqSeguros() { return shared("IbqSeguros"); }
    fb::DataSet& IbqMed() { return shared("IbqMed"); }
    fb::DataSet& IbqUsuarios() { return shared("IbqUsuarios"); }
    fb::DataSet& IbqAgendas() { return shared("IbqAgendas"); }
    fb::DataSet& IbqApuntes() { return shared("IbqApuntes"); }
    fb::DataSet& IbqHor() { return shared("IbqHor"); }
    fb::DataSet& IbqPac() { return shared("IbqPac"); }
    fb::DataSet& IbqFp() { return shared("IbqFp"); }
    fb::DataSet& IbqTarifas() { return shared("IbqTarifas"); }
    fb::DataSet& IbdSmsLog() { return shared("IbdSmsLog"); }
    fb::DataSet& IbdMenusu() { return shared("IbdMenusu"); }
    fb::DataSet& IbdConfig() { return shared("IbdConfig"); }
    fb::DataSet& IbdConfig2() { return shared("IbdConfig2"); }
    // The patient-label rows, "Etiquetas" to the label template.
    report::MemoryTable& CdsEtiPac() { return *cdsEtiPac_; }

    // Settings store over CONFIG2 (EMP 0, per user: 0 the practice, -1 the administrator). A
    // reader that finds no row inserts one with the default and returns the default; a NULL
    // value column reads as empty, 0 or an invalid date. Writers update the one value column of
    // an existing row or insert a row. None of them commits.
    QString LoadCfgStr(const QString& key, const QString& defaultValue, int user = 0);
    int LoadCfgInt(const QString& key, int defaultValue, int user = 0);
    Money LoadCfgNum(const QString& key, Money defaultValue, int user = 0);
    QDateTime LoadCfgDat(const QString& key, const QDateTime& defaultValue, int user = 0);
    void SaveCfgStr(const QString& key, const QString& value, int user = 0);
    void SaveCfgInt(const QString& key, int value, int user = 0);
    void SaveCfgNum(const QString& key, Money value, int user = 0);
    void SaveCfgDat(const QString& key, const QDateTime& value, int user = 0);

    // SQL helpers. Values are bound (":NAME" in data sets, "?" in statements), never pasted.
    bool OpenDataSetSql(fb::DataSet& dataSet, const QString& sql,
                        const std::map<QString, QVariant>& params = {});
    bool OpenQuerySql(fb::DataSet& query, const QString& sql, const std::map<QString, QVariant>& params = {});
    // Runs a statement on the main transaction's general statement; true when it produced a row,
    // which IbSql1() then holds until the next call.
    bool ExecSql(const QString& sql, const std::vector<QVariant>& params = {});
    bool ExecSqlDoc(const QString& sql, const std::vector<QVariant>& params = {});
    fb::Statement& IbSql1();
    fb::Statement& IbsqlDoc();
    void CommitMain();
    void CommitDoc();
    // The highest value of an integer column (0 for an empty table); names are checked.
    qint64 MaxValue(const QString& table, const QString& column);
    qint64 NextGeneratorValue(const QString& generator);

private:
    enum class Value { Text, Integer, Number, Date };
    bool findSetting(const QString& key, int user, const char* column);
    void insertSetting(const QString& key, int user, const char* column, const QVariant& value);
    void saveSetting(const QString& key, int user, const char* column, const QVariant& value);
    fb::DataSet& shared(const char* name);
    void declareSharedDataSets();

    fb::Attachment ibdb_;
    fb::Attachment ibdbDoc_;
    std::unique_ptr<fb::Transaction> ibt_;
    std::unique_ptr<fb::Transaction> ibtDoc_;
    std::unique_ptr<fb::Statement> ibSql1_;
    std::unique_ptr<fb::Statement> ibsqlDoc_;
    std::map<QString, std::unique_ptr<fb::DataSet>> shared_;
    std::unique_ptr<report::MemoryTable> cdsEtiPac_;
};

// The shared appointment text (TEXTO): surnames, a comma and the name, at most 93 characters.
QString appointmentText(const QString& app1, const QString& app2, const QString& nombre);

// Runs `sql` into `holder` (prepared again for each call) in `transaction`; true when it
// produced a row.
bool ExecSql(std::unique_ptr<fb::Statement>& holder, fb::Transaction& transaction, const QString& sql,
             const std::vector<QVariant>& params = {});

} // namespace pv
