#pragma once

#include "platform/fb/attachment.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/embeddeddb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pvtest {

// Columns of every type the program stores.
inline const char* kSampleSchema = R"sql(
CREATE TABLE SAMPLE (
    ID     INTEGER NOT NULL PRIMARY KEY,
    SMALLV SMALLINT,
    BIGV   BIGINT,
    AMOUNT NUMERIC(18,2),
    PRICE  NUMERIC(10,2),
    RATE   NUMERIC(9,4),
    REALV  DOUBLE PRECISION,
    NAME   VARCHAR(30),
    FLAG   CHAR(1),
    CODE   CHAR(5),
    BORN   DATE,
    SEEN   TIMESTAMP,
    CLOCK  TIME,
    NOTES  BLOB SUB_TYPE 1,
    DATA   BLOB SUB_TYPE 0,
    STAMP  VARCHAR(20) DEFAULT 'nuevo'
);
CREATE GENERATOR IDSAMPLE;
)sql";

// A fresh copy of a small embedded database for every test, and a connection to it.
class EmbeddedDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("test.fdb"));
        sampleTemplate().copyTo(path);
        db = pv::fb::Attachment::attach(path);
    }

    static DatabaseTemplate& sampleTemplate() {
        static DatabaseTemplate t(QString::fromUtf8(kSampleSchema));
        return t;
    }

    // Inserts one SAMPLE row with the given name and returns nothing; commits.
    void insertSample(int id, const QString& name) {
        pv::fb::Transaction tr(db);
        pv::fb::Statement s(tr, QStringLiteral("INSERT INTO SAMPLE (ID, NAME) VALUES (?, ?)"));
        s.execute({id, name});
        tr.commit();
    }

    QTemporaryDir folder;
    QString path;
    pv::fb::Attachment db;
};

} // namespace pvtest
