#include "db/upgrade.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "db/schemastructure.h"
#include "db/upgradesteps.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/uiservice.h"

#include <algorithm>

namespace pv {

namespace {

void execute(fb::Transaction& tr, const QString& sql) {
    fb::Statement statement(tr, sql);
    statement.execute();
}

void runStep(fb::Transaction& tr, const UpgradeStep& step) {
    for (const QString& sql : step.statements) {
        if (sql == kCommitMark)
            tr.commit(); // the next statement starts it again
        else
            execute(tr, sql);
    }
    if (step.after) {
        tr.commit();
        step.after(tr);
    }
    tr.commit();
}

void tellRestart(const QString& lastLine) {
    ui().info(
        QStringLiteral("Se han hecho cambios en la base de datos\nque necesitan reiniciar el programa.\n\n") +
        lastLine);
}

// The documents database of the first installations named the owner of a document with two
// columns; the current one names it with a kind and up to three ids. The owners are carried
// over before the old columns go, so that no document is orphaned.
const std::vector<UpgradeStep>& documentsUpgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        {1,
         [](const SchemaStructure& s) {
             return !s.columnExists(QStringLiteral("DOCUMENTOS"), QStringLiteral("ORIGEN"));
         },
         {QStringLiteral("ALTER TABLE DOCUMENTOS ADD ORIGEN VARCHAR(8)"),
          QStringLiteral("ALTER TABLE DOCUMENTOS ADD INDICE INTEGER"),
          QStringLiteral("ALTER TABLE DOCUMENTOS ADD TIPO VARCHAR(5)"),
          QStringLiteral("ALTER TABLE DOCUMENTOS ADD IDTIPO1 INTEGER"),
          QStringLiteral("ALTER TABLE DOCUMENTOS ADD IDTIPO2 INTEGER"),
          QStringLiteral("ALTER TABLE DOCUMENTOS ADD IDTIPO3 INTEGER"), kCommitMark,
          QStringLiteral(
              "UPDATE DOCUMENTOS SET TIPO = CASE WHEN COALESCE(IDVISITA, 0) <> 0 THEN 'VIS' ELSE 'PAX' END, "
              "IDTIPO1 = COALESCE(IDPAX, 0), IDTIPO2 = COALESCE(IDVISITA, 0), IDTIPO3 = 0, INDICE = 0"),
          kCommitMark, QStringLiteral("ALTER TABLE DOCUMENTOS DROP IDPAX"),
          QStringLiteral("ALTER TABLE DOCUMENTOS DROP IDVISITA")},
         true},
    };
    return steps;
}

} // namespace

std::vector<int> runUpgradeSteps(fb::Attachment& attachment, const std::vector<UpgradeStep>& steps,
                                 bool* restart) {
    std::vector<int> ran;
    {
        // The checks first, in a transaction that reserves nothing: an up-to-date database, the
        // start of every day, never waits for the other workstations.
        fb::Transaction look(attachment, fb::TransactionOptions::readOnlyCommitted());
        const SchemaStructure current = SchemaStructure::read(look);
        if (std::none_of(steps.begin(), steps.end(),
                         [&current](const UpgradeStep& step) { return step.needed(current); }))
            return ran;
    }
    // The steps wait for the locks of workstations already connected instead of failing at once.
    fb::Transaction tr(attachment, fb::TransactionOptions::consistency());
    SchemaStructure structure = SchemaStructure::read(tr);
    for (const UpgradeStep& step : steps) {
        if (!step.needed(structure))
            continue;
        tr.commit();
        try {
            runStep(tr, step);
        } catch (const fb::Error&) {
            if (!step.tolerant)
                throw;
            tr.rollback();
            continue;
        }
        ran.push_back(step.number);
        if (step.restart)
            *restart = true;
        structure = SchemaStructure::read(tr);
    }
    tr.commit();
    return ran;
}

std::vector<int> UpgradeMainDatabase(Tdm& dm, RunState& run) {
    run.RestartRequired = false;
    bool restart = false;
    const std::vector<int> ran = runUpgradeSteps(dm.mainDatabase(), mainUpgradeSteps(), &restart);
    run.RestartRequired = restart;
    if (restart)
        tellRestart(QStringLiteral("Pulse Aceptar y vuelva a entrar."));
    return ran;
}

std::vector<int> UpgradeDocumentsDatabase(Tdm& dm, RunState& run) {
    run.RestartRequired = false;
    bool restart = false;
    const std::vector<int> ran = runUpgradeSteps(dm.documentsDatabase(), documentsUpgradeSteps(), &restart);
    run.RestartRequired = restart;
    if (restart)
        tellRestart(QStringLiteral("Pulse Ok y vuelva a entrar."));
    return ran;
}

} // namespace pv
