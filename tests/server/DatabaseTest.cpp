// What the service keeps in its database: argon2id hashes only, never a password or a token; and
// who may read its data folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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
        // Signing in again shows that the stored hash is enough to check the password.
        EXPECT_FALSE(service.SignIn(s.Email, password).Ticket.empty());
        dbPath = service.DataDir() + "/data/qelworld.db";
        // In write-ahead mode SQLite puts new changes into the "-wal" file first, so searching the
        // main file alone could miss what was just written.
        std::string files = QelTest::ReadText(dbPath) + QelTest::ReadText(dbPath + "-wal");
        EXPECT_EQ(files.find(password), std::string::npos);
        EXPECT_EQ(files.find(ticket), std::string::npos);
        EXPECT_EQ(files.find(service.AccessToken()), std::string::npos);

        sqlite3* db = nullptr;
        // Opened read-only beside the running service, so the check cannot alter its data.
        ASSERT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT email, password_hash FROM members", -1, &stmt, nullptr),
                  SQLITE_OK);
        int withPassword = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // SQLite's text pointers hold only until the next step, so both columns are copied
            // into strings.
            std::string email = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            if (hash.empty()) continue;  // a silver member
            ++withPassword;
            // With a start position of 0, rfind matches only at the beginning, so this tests the
            // prefix.
            EXPECT_EQ(hash.rfind("$argon2id$v=19$", 0), 0u) << email;
        }
        // The statement has to go first: sqlite3_close refuses to close a connection that still
        // has one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        // Without this bound, an empty table would pass the loop unchecked.
        EXPECT_GE(withPassword, 4);
    }
}

// A data folder left open to others (an older start, a copy, a restore) is taken back to its
// owner at start, the database's companions included; new reports are the owner's too.
TEST(DatabaseTest, TheDataFolderAndItsSecretsAreTheOwnersOnly) {
    namespace fs = std::filesystem;
    // The folder must be prepared before the service starts, so the test runs Service itself
    // instead of LocalService.
    QelTest::TempFolder dir;
    const std::string data = dir.Path() + "/data";
    fs::create_directories(data + "/crash-reports");
    for (const char* name : {"/qelworld.db", "/settings.json", "/crash-reports/old.txt"}) {
        // The settings get an empty JSON object so that they can be parsed. The database may stay
        // at zero bytes, which SQLite takes as a new one.
        std::ofstream(data + name) << (std::string(name) == "/settings.json" ? "{}" : "");
        ::chmod((data + name).c_str(), 0644);
    }
    ::chmod((data + "/crash-reports").c_str(), 0755);
    ::chmod(data.c_str(), 0755);

    QelServer::ServiceOptions options;
    // Port 0 lets the system choose a free port, which is read back through service.Port().
    options.Port = 0;
    options.DataDir = data;
    options.Quiet = true;
    QelServer::Service service(options);
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    TestClient client("127.0.0.1", service.Port(), service.CaFile());
    ASSERT_EQ(client.Send("POST", "/crash", "a report", {}, "text/plain").Status, 200);

    // A missing file gives -1, which equals no expected mode, so it fails the check. The mask
    // keeps the permission bits and drops the file type.
    auto mode = [](const fs::path& pPath) {
        struct stat st {};
        return ::stat(pPath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(data), 0700);
    EXPECT_EQ(mode(data + "/crash-reports"), 0700);
    // Checked while the service still runs, because SQLite normally removes the "-wal" and "-shm"
    // files when the last connection closes.
    for (const char* name : {"/qelworld.db", "/qelworld.db-wal", "/qelworld.db-shm", "/settings.json",
                             "/client.json", "/key.pem", "/crash-reports/old.txt"})
        EXPECT_EQ(mode(data + name), 0600) << name;
    int reports = 0;
    for (const auto& entry : fs::directory_iterator(data + "/crash-reports")) {
        ++reports;
        EXPECT_EQ(mode(entry.path()), 0600) << entry.path();
    }
    // One is old.txt and the other the report posted above, so the loop has covered both an old
    // and a new file.
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(mode(data + "/ca.pem"), 0644) << "the certificate the app trusts stays readable";
    service.Stop();
}
