#pragma once
// Fetches the remote configuration and decides whether this build must be updated first.
// Reports success to its sequence in every case, at the latest after its time-out.
#include <memory>
#include <optional>
#include <string>

#include "app/frame/Command.h"
#include "engine/core/Weak.h"

namespace Engine {
class WebRequest;
}

namespace Obrin::QELWorld {

class LoadExternalConfigCommand : public Command, public Engine::Trackable {
public:
    static constexpr double TIMEOUT_SECONDS = 15.0;

    ~LoadExternalConfigCommand() override;
    void Execute(Mvc::Notification& pNotification) override;
    bool IsFinished() const override { return _finished; }

    // "?cacheBuster=" and three numbers of seven digits.
    static std::string GetRandomCacheBuster();
    // Compares the running version with the minimum, part by part, as far as both have parts.
    // nullopt when a compared part is not a number.
    static std::optional<bool> IsForcedUpdateRequired(const std::string& pMinRequiredVersion,
                                                      const std::string& pAppVersion);
    bool IsForcedUpdateRequired(const std::string& pMinRequiredVersion) const;
    // "hh:mm:ss.fffffff", the usual text of a time span.
    static std::string FormatTimeSpan(double pSeconds);

private:
    void Check();
    void Fail(const std::string& pError);
    void Succeed(const std::string& pText);
    void Finish();
    std::string TimerId() const;

    std::shared_ptr<Engine::WebRequest> _loader;
    double _loaderStartTime = 0;
    bool _finished = false;
};

}  // namespace Obrin::QELWorld
