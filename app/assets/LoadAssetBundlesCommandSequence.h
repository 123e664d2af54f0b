#pragma once
// Loads a list of bundles one at a time and reports their mean progress and overall success.
#include <map>
#include <memory>

#include "app/assets/LoadAssetBundleToken.h"
#include "app/frame/CommandSequence.h"

namespace Obrin::QELWorld {

class LoadAssetBundlesCommandSequence : public CommandSequence {
public:
    void SubcommandProgress(const std::shared_ptr<LoadAssetBundleToken>& pToken);
    void NotifyComplete(Command* pCommand, bool pSuccess) override;

protected:
    void Initialize() override;
    void Complete(bool pSuccess) override;
    virtual void AddSubcommands();

    std::map<std::shared_ptr<LoadAssetBundleToken>, float> _progressPerToken;
    bool _allSubcommandsSuccessful = true;
};

// The start-up variant: the bundle map's initial bundles, then the persistent bundle.
class LoadInitAssetBundlesCommandSequence : public LoadAssetBundlesCommandSequence {
protected:
    void AddSubcommands() override;
};

}  // namespace Obrin::QELWorld
