#pragma once
// The bytes of a game-load reply as a fresh local service answers it for a new member (or as kept
// in the file QEL_GAMELOAD_REPLY names, written there on the first fetch).
#include <string>

namespace QelBench {

// False with pError when the service did not start or did not answer 200.
bool FetchGameLoadReply(std::string* pReply, std::string* pError);

}  // namespace QelBench
