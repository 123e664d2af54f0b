#pragma once
// Test fixture: the game-load cache on a storage of its own (SQLite in a fresh folder, watched so
// that every member change reaches the cache), the content model and one member.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/GameLoadCache.h"
#include "server/Util.h"
#include "server/WatchedStorage.h"
#include "tests/server/LocalService.h"
#include "tests/support/TempFolder.h"

namespace QelServerTest {

struct CacheOnStorage {
    QelTest::TempFolder Dir;
    std::shared_ptr<QelServer::ContentModel> Model = std::make_shared<QelServer::ContentModel>();
    QelServer::GameLoadCache Cache;
    std::unique_ptr<QelServer::IStorage> Store;
    QelServer::Member Member;

    // Loads the content, opens the storage and adds the member (pEmail, an e-mail hash of
    // pHashDigit repeated, pGmt); call through ASSERT_NO_FATAL_FAILURE.
    void Open(const std::string& pEmail, char pHashDigit, const std::string& pGmt) {
        std::string error;
        ASSERT_TRUE(QelServer::ParseContent(QelTest::ReadText(QelServer::DefaultContentFile()),
                                            "https://127.0.0.1:1/", *Model, &error))
            << error;
        auto sqlite = QelServer::OpenSqliteStorage(Dir.Path() + "/db", 2, &error);
        ASSERT_TRUE(sqlite) << error;
        Store = QelServer::WatchedStorage(std::move(sqlite), [this](int64_t pId) { Cache.Invalidate(pId); });
        Member.Email = Member.EmailKey = pEmail;
        Member.EmailHash = std::string(64, pHashDigit);
        Member.Gmt = pGmt;
        Member.Oat = "0123456789abcdef";
        ASSERT_TRUE(Store->InsertMember(Member));
    }

    // A game load of the model at a fixed moment, for nobody yet (set Who for the member).
    QelServer::GameLoadInput Input() const {
        QelServer::GameLoadInput in;
        in.Model = Model;
        in.NowMs = 1798000000123;
        in.Base = "https://127.0.0.1:1/";
        return in;
    }
};

}  // namespace QelServerTest
