#include "clinical/paragraphsearch.h"

#include "clinical/visitrules.h"
#include "db/datamod.h"
#include "platform/fb/query.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QHash>
#include <QStringMatcher>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pv {

namespace {

// Whether a plain text holds the words as the mode asks, without regard to case; one matcher
// per word, made once for every text.
class WordMatcher {
public:
    WordMatcher(const QStringList& words, WordMode mode) : mode_(mode) {
        for (const QString& w : words)
            matchers_.emplace_back(w, Qt::CaseInsensitive);
    }
    bool operator()(const QString& text) const {
        if (matchers_.empty())
            return false;
        for (const QStringMatcher& m : matchers_) {
            const bool found = m.indexIn(text) >= 0;
            if (mode_ == WordMode::Any && found)
                return true;
            if (mode_ != WordMode::Any && !found)
                return false;
        }
        return mode_ != WordMode::Any;
    }

private:
    std::vector<QStringMatcher> matchers_;
    WordMode mode_;
};

// Matches texts on a thread of its own, in the order they were added; it touches neither the
// database nor the screen.
class MatchingWorker {
public:
    MatchingWorker(const QStringList& words, WordMode mode)
        : matcher_(words, mode), thread_([this] { work(); }) {}
    ~MatchingWorker() { finish(); }

    void add(ParagraphHit hit, QByteArray memo) {
        // Texts go over in batches: one hand-over per entry would cost more than matching it.
        batch_.push_back({std::move(hit), std::move(memo)});
        if (batch_.size() >= kBatch)
            handOver();
    }
    // Waits for the texts added so far; the hits in their order.
    std::vector<ParagraphHit> finish() {
        handOver();
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable())
            thread_.join();
        return std::move(hits_);
    }

private:
    static constexpr std::size_t kBatch = 64;
    static constexpr std::size_t kBatchesQueued = 4;
    struct Item {
        ParagraphHit hit;
        QByteArray memo;
    };
    using Batch = std::vector<Item>;

    void handOver() {
        if (batch_.empty())
            return;
        {
            std::unique_lock lock(mutex_);
            room_.wait(lock, [this] { return queue_.size() < kBatchesQueued; });
            queue_.push_back(std::move(batch_));
        }
        batch_ = Batch();
        ready_.notify_one();
    }
    void work() {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty() || done_; });
                if (queue_.empty())
                    return;
                batch = std::move(queue_.front());
                queue_.pop_front();
            }
            room_.notify_one();
            for (Item& item : batch) {
                const QString plain = entryPlainText(item.memo);
                if (matcher_(plain)) {
                    item.hit.preview = plain.left(100);
                    hits_.push_back(std::move(item.hit));
                }
            }
        }
    }

    WordMatcher matcher_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Batch> queue_;
    Batch batch_; // being filled by the reading thread
    bool done_ = false;
    std::vector<ParagraphHit> hits_;
    std::thread thread_; // last: it starts once everything it uses is made
};

// The entries, with their visits and patients only when a patient is chosen or the user must not
// see cancelled patients: the joins cost a look-up per entry.
QString fromClause(bool joined) {
    return joined ? QStringLiteral(" from resultados re join visitas vi on vi.id=re.visita left outer join "
                                   "pacientes pa on pa.historia=vi.historia where")
                  : QStringLiteral(" from resultados re where");
}
} // namespace

QStringList searchWords(const QString& text, WordMode mode) {
    const QString upper = text.toUpper();
    if (upper.trimmed().isEmpty())
        return {};
    if (mode == WordMode::Phrase)
        return {upper};
    return upper.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool textMatches(const QString& text, const QStringList& words, WordMode mode) {
    return WordMatcher(words, mode)(text);
}

ParagraphSearch::ParagraphSearch(Tdm& dm, int user) : dm_(dm), user_(user) {}

QString ParagraphSearch::condition(const ParagraphSearchCriteria& c, std::vector<QVariant>& params) const {
    QString where = fromClause(c.historia != 0 || user_ != -1) + QStringLiteral(" re.fecha between ? and ?");
    params.emplace_back(QDateTime(c.from, QTime(0, 0)));
    params.emplace_back(QDateTime(c.to, QTime(23, 59, 59, 999)));
    if (c.medico != 0) {
        where += QStringLiteral(" and re.medico=?");
        params.emplace_back(c.medico);
    }
    if (c.parrafo != 0) {
        where += QStringLiteral(" and re.parrafo=?");
        params.emplace_back(c.parrafo);
    }
    if (c.historia != 0) {
        where += QStringLiteral(" and vi.historia=?");
        params.emplace_back(c.historia);
    }
    if (user_ != -1)
        where += QStringLiteral(" and (pa.lopdno is null or pa.lopdno<>'S')");
    return where;
}

int ParagraphSearch::count(const ParagraphSearchCriteria& criteria) {
    std::vector<QVariant> params;
    const QString where = condition(criteria, params);
    return static_cast<int>(
        fb::value::toInt64(fb::queryValue(dm_.reading(), QStringLiteral("select count(1)") + where, params)));
}

std::vector<ParagraphHit> ParagraphSearch::run(const ParagraphSearchCriteria& criteria,
                                               const std::function<bool(int)>& progress, bool& cancelled) {
    cancelled = false;
    const QStringList words = searchWords(criteria.text, criteria.mode);
    std::vector<ParagraphHit> hits;
    if (words.isEmpty())
        return hits;
    const QHash<int, QString> users = dm_.userNames();
    QHash<int, QString> paragraphs;
    for (const auto& r : fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from parrafos")))
        paragraphs.insert(static_cast<int>(fb::value::toInt64(r.at(0))),
                          fb::value::toString(r.at(1)).trimmed());

    std::vector<QVariant> params;
    const QString where = condition(criteria, params);
    // One read of every entry with its text, in date order; each text matched on its plain text.
    // Texts that fit come inside the rows themselves, as bytes: a blob opened and read for each of
    // 100,000 entries costs more than the rest of the read. Longer ones come as blobs.
    fb::Statement rows(dm_.reading(),
                       QStringLiteral("select re.id, re.visita, re.medico, re.parrafo, re.fecha, ") +
                           fb::inlinedBlobColumns(QStringLiteral("re.memo")) + where +
                           QStringLiteral(" order by re.fecha"));
    rows.bindAll(params);
    rows.execute();
    // The texts are read here and matched on a second thread as they arrive: reading the
    // blobs and turning RTF into plain text each take about half of the time.
    MatchingWorker worker(words, criteria.mode);
    int read = 0;
    while (rows.next()) {
        ParagraphHit hit;
        hit.entry = static_cast<int>(fb::value::toInt64(rows.value(0)));
        hit.visit = static_cast<int>(fb::value::toInt64(rows.value(1)));
        hit.medico = static_cast<int>(fb::value::toInt64(rows.value(2)));
        hit.parrafo = static_cast<int>(fb::value::toInt64(rows.value(3)));
        hit.fecha = fb::value::toDateTime(rows.value(4));
        worker.add(std::move(hit), rows.inlinedBlobBytes(5));
        if (progress && !progress(++read)) {
            cancelled = true;
            break;
        }
    }
    hits = worker.finish();
    // Names only for the hits: shared texts copied for every entry would be passed between the
    // two threads for nothing.
    for (ParagraphHit& hit : hits) {
        hit.medicoName = hit.medico == -1 ? QStringLiteral("Administrador") : users.value(hit.medico);
        hit.parrafoName = paragraphs.value(hit.parrafo);
    }
    return hits;
}

} // namespace pv
