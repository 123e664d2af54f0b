// What the service keeps in its database: argon2id hashes only, never a password or a token.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/server/LocalService.h"
#include "tests/support/TempFolder.h"

using namespace QelServerTest;

TEST(DatabaseTest, HoldsNoPasswordOrTicketInTheClear) {
    const std::string password = "Clear-Text-Check-7f3a";
    std::string ticket, dbPath;
    {
        LocalService service;
        Session s = service.SignUp(UniqueEmail("stored"), password);
        ticket = s.Ticket;
        EXPECT_FALSE(service.SignIn(s.Email, password).Ticket.empty());
        dbPath = service.DataDir() + "/data/qelworld.db";
        std::string files = QelTest::ReadText(dbPath) + QelTest::ReadText(dbPath + "-wal");
        EXPECT_EQ(files.find(password), std::string::npos);
        EXPECT_EQ(files.find(ticket), std::string::npos);
        EXPECT_EQ(files.find(service.AccessToken()), std::string::npos);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT email, password_hash FROM members", -1, &stmt, nullptr),
                  SQLITE_OK);
        int withPassword = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string email = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            if (hash.empty()) continue;  // a silver member
            ++withPassword;
            EXPECT_EQ(hash.rfind("$argon2id$v=19$", 0), 0u) << email;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        EXPECT_GE(withPassword, 4);
    }
}
