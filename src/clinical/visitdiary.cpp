/*
 * Lists the visit diary in a dataset on the reading connection, with calculated fields that turn
 * stored ids, text and times into shown values. load refreshes the user and insurer name maps and
 * the (history, visit) document set that those fields look up. It then builds the query from the
 * filter and opens the dataset. setSeen is the one write: it runs in its own unit of work on the
 * main database, locks the row, and checks the stored mark against the one the diary showed.
 */
#include "clinical/visitdiary.h"

#include "clinical/diaryrules.h"
#include "clinical/tdmv.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"

namespace pv {

namespace {

// Converts through a 64-bit integer, then narrows to int.
int toInt(const QVariant& v) {
    return static_cast<int>(fb::value::toInt64(v));
}

bool blank(const fb::RecordView& r, const char* field) {
    return isBlankText(r.asString(field));
}

} // namespace

VisitDiary::VisitDiary(Tdm& dm) : dm_(dm), diary_(std::make_unique<fb::DataSet>(dm.reading())) {
    fb::DataSet& diary = *diary_;
    // The lambdas that capture this read userNames_, insurerNames_ and documents_, which load
    // fills. An id missing from a map gives an empty string through QHash::value.
    diary.addCalculatedField(QStringLiteral("CALCFECHA"), [](const fb::RecordView& r) -> QVariant {
        return r.asDateTime("FECHA").toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    });
    diary.addCalculatedField(QStringLiteral("CALCMEDICO"), [this](const fb::RecordView& r) -> QVariant {
        return userNames_.value(r.asInt("MEDICO"));
    });
    diary.addCalculatedField(QStringLiteral("CALCSEGURO"), [this](const fb::RecordView& r) -> QVariant {
        return insurerNames_.value(r.asInt("SEGURO"));
    });
    diary.addCalculatedField(QStringLiteral("CALCAPPNOM"), [](const fb::RecordView& r) -> QVariant {
        return diaryPatientName(r.asString("APPNOM"), r.asString("LOPDNO"));
    });
    diary.addCalculatedField(QStringLiteral("VACIO"),
                             [](const fb::RecordView& r) -> QVariant { return blank(r, "OBS"); });
    diary.addCalculatedField(QStringLiteral("VACIOP"),
                             [](const fb::RecordView& r) -> QVariant { return blank(r, "OBSP"); });
    diary.addCalculatedField(QStringLiteral("CALCDOC"), [this](const fb::RecordView& r) -> QVariant {
        return hasDocuments(r.asInt("HISTORIA"), r.asInt("ID"));
    });
    // Reads clock().now() each time it is computed, so the waiting time is measured against the
    // current moment.
    diary.addCalculatedField(QStringLiteral("CALCTIEMPO"), [](const fb::RecordView& r) -> QVariant {
        return waitingTime(r.asDateTime("FECHA"), r.asString("VISTO"), clock().now());
    });
}

VisitDiary::~VisitDiary() = default;

void VisitDiary::load(const DiaryFilter& filter) {
    filter_ = filter;
    userNames_ = dm_.userNames();
    insurerNames_.clear();
    for (const auto& row : fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from seguros")))
        insurerNames_.insert(toInt(row.at(0)), fb::value::toString(row.at(1)));

    // "where 1=1" lets each filter append " and ..." without tracking whether it is the first
    // condition. NUMFRA counts only invoices with rect='N'.
    QString sql = QStringLiteral(
        "select v.id,v.historia,v.fecha,v.medico,v.seguro,v.obs,v.visto,p.appnom,p.obs as obsp,p.lopdno,"
        "(select count(*) from fracab f where f.idvisita=v.id and f.rect='N') as numfra "
        "from visitas v left outer join pacientes p on v.historia=p.historia where 1=1");
    QString documents = QStringLiteral("select distinct idtipo1, idtipo2 from documentos where tipo='VIS'");
    std::vector<QVariant> documentParams;
    fb::DataSet& diary = *diary_;
    // Closed before parameters are set and the query text is replaced.
    diary.close();
    if (filter.onlyToday) {
        const QDate today = clock().today();
        // The day is a half-open range, from today 00:00 up to but excluding tomorrow 00:00. A
        // visit at 23:59 is listed; one at 00:00 the next day is not.
        sql += QStringLiteral(" and v.fecha>=:DESDE and v.fecha<:HASTA");
        diary.setParam(QStringLiteral("DESDE"), QDateTime(today, QTime(0, 0)));
        diary.setParam(QStringLiteral("HASTA"), QDateTime(today.addDays(1), QTime(0, 0)));
    }
    if (filter.practitioner != 0) {
        sql += QStringLiteral(" and v.medico=:MEDICO");
        diary.setParam(QStringLiteral("MEDICO"), filter.practitioner);
    }
    if (filter.historia != 0) {
        sql += QStringLiteral(" and v.historia=:HISTORIA");
        diary.setParam(QStringLiteral("HISTORIA"), filter.historia);
        // The document query is narrowed to the same history through a positional parameter, so
        // only that patient's marks are read.
        documents += QStringLiteral(" and idtipo1=?");
        documentParams.emplace_back(filter.historia);
    }
    sql += filter.byTime ? QStringLiteral(" order by v.fecha desc") : QStringLiteral(" order by v.id desc");

    // Rebuilt before the dataset opens, so CALCDOC reflects the documents found at this load.
    documents_.clear();
    for (const auto& row : fb::queryRows(dm_.readingDocuments(), documents, documentParams))
        documents_.insert({toInt(row.at(0)), toInt(row.at(1))});
    diary.setSelectSql(sql);
    diary.open();
}

bool VisitDiary::hasDocuments(int historia, int visit) const {
    return documents_.contains({historia, visit});
}

void VisitDiary::setSeen(int visit, const QVariant& shown, bool seen) {
    const QString wanted = seen ? QStringLiteral("S") : QStringLiteral("N");
    fb::UnitOfWork unit(dm_.mainDatabase());
    const auto rows =
        fb::queryRows(unit.main(), QStringLiteral("select visto from visitas where id=? with lock"), {visit});
    if (rows.empty())
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted);
    const QVariant& stored = rows.front().at(0);
    const QString now = fb::value::toString(stored).trimmed();
    // A row already at the wanted mark returns without writing or committing; a stored "S " trims
    // to "S" and matches a request for "S".
    if (!stored.isNull() && now == wanted)
        return;
    // Stored and shown agree only when both are null, or both are non-null with the same trimmed
    // text. Example: shown null, stored "N", asked "S" gives Changed and nothing is written.
    const bool sameAsShown = stored.isNull() == shown.isNull() && now == fb::value::toString(shown).trimmed();
    if (!sameAsShown)
        throw fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Changed);
    fb::execute(unit.main(), QStringLiteral("update visitas set visto=? where id=?"), {wanted, visit});
    // Reached only after the update succeeds; any throw before it leaves the unit uncommitted.
    unit.commit();
}

std::optional<DiaryPatient> VisitDiary::patient(int historia) {
    const auto rows = fb::queryRows(
        dm_.reading(), QStringLiteral("select appnom,lopdno from pacientes where historia=?"), {historia});
    if (rows.empty())
        return std::nullopt;
    return DiaryPatient{fb::value::toString(rows.front().at(0)),
                        fb::value::toString(rows.front().at(1)).trimmed() == QLatin1String("S")};
}

std::vector<std::pair<int, QString>> VisitDiary::practitioners() {
    return practitionerList(dm_, true);
}

} // namespace pv
