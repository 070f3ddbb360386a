#pragma once

#include "platform/fb/credentials.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace pv {

class TpvConfig;
class Tdm;
class TFsplash;
class TpvLog;

struct StartupOptions {
    QString programFolder;
    // The short date format the program works with, which must be dd/MM/yyyy.
    QString shortDateFormat;
    bool showSplash = true;
};

// The start-up sequence of one run, in its fixed order: splash, workstation checks (date format,
// writable program folder), initialisation file, creation of missing databases, connections,
// schema upgrades, the template folder, the practice settings (seeded on a new database) and the
// daily web-agenda purge. A step that makes the run impossible shows its message and ends the
// program through endProgram(); later steps do not run.
class StartupSequence {
public:
    explicit StartupSequence(StartupOptions options);
    ~StartupSequence();

    void run();

    TpvConfig& config() { return *config_; }
    Tdm& dm() { return *dm_; }
    TpvLog& log() { return *log_; }
    const fb::Credentials& credentials() const { return credentials_; }
    // The steps done, in order, by name.
    const QStringList& trace() const { return trace_; }
    // The splash stays up until sign-in; whoever shows the sign-in takes it down.
    std::unique_ptr<TFsplash> takeSplash();

private:
    void step(const char* name) { trace_ << QString::fromLatin1(name); }
    void showSplash();
    void checkDateFormat();
    void writeTest();
    void readIni();
    void createDatabases();
    void connect();
    void upgrade();
    void openLog();
    void templateFolder();
    void practiceSettings();
    void purgeWagenda();

    StartupOptions options_;
    std::unique_ptr<TFsplash> splash_;
    std::unique_ptr<TpvConfig> config_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TpvLog> log_;
    fb::Credentials credentials_;
    QStringList trace_;
};

} // namespace pv
