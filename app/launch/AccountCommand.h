#pragma once
// `qelworld account login|status|logout`: signs a member in, shows or ends the stored sign-in,
// with the app's own client and storage, for support and tests. Never prints a credential.
#include <iosfwd>
#include <string>
#include <vector>

namespace Obrin::QELWorld {

// pArgs: the words after "account" ("login", "--email", ...); a leading "account" is skipped.
// Returns the process exit code: 0 done, 1 refused or the service did not answer, 2 usage.
int RunAccountCommand(const std::vector<std::string>& pArgs);
int RunAccountCommand(const std::vector<std::string>& pArgs, std::ostream& pOut, std::ostream& pErr);

std::string AccountCommandUsage();

}  // namespace Obrin::QELWorld
