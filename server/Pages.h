#pragma once
// The service's web pages (help, rules, facts, privacy, terms, rewards, mail outbox, link pages).
// Every text that comes from outside is escaped here.
#include <string>
#include <vector>

#include "server/Content.h"
#include "server/Storage.h"

namespace QelServer {

std::string PageShell(const std::string& pTitle, const std::string& pBodyHtml);
std::string MessagePage(const std::string& pTitle, const std::string& pText);
std::string PasswordFormPage(const std::string& pTitle, const std::string& pAction, const std::string& pToken,
                             const std::string& pError);
std::string OutboxPage(const std::vector<Mail>& pMails);
std::string IndexPage(const ContentModel& pModel);
std::string HelpPage(const ContentModel& pModel);
std::string RulesPage(const ContentModel& pModel);
std::string SweepRulesPage(const ContentModel& pModel, const SweepInfo& pSweep);
std::string FactsPage(const ContentModel& pModel, const SweepInfo& pSweep);
std::string PrivacyPage();
std::string TermsPage();
std::string DoNotSellPage();
std::string AdPreferencesPage();
std::string RewardsPage(const ContentModel& pModel);
std::string RedeemPage(const ContentModel& pModel);
std::string SpinPage();
std::string GamePage(const Wire::QelGame& pGame);

}  // namespace QelServer
