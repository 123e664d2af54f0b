#pragma once
// A simple logo view, shown when a scene names it as the view after the splash.
#include <string>

#include "app/views/View.h"
#include "app/views/ViewMediator.h"

namespace Obrin::QELWorld {

class ViewHomeMediator : public ViewMediator {
public:
    using ViewMediator::ViewMediator;
};

class ViewHome : public View {
public:
    std::string TweenId() const;

    void ExitStasis(std::shared_ptr<ViewToken> pToken) override;
    void AnimateIn() override;
    void AnimateOut() override;
    void OnNodeSelected(Engine::GameObject* pNode);

    std::string QualifiedClassName() const override { return "Obrin.QELWorld.ViewHome"; }
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    std::shared_ptr<ViewMediator> CreateMediator() override;

private:
    Engine::Weak<Engine::GameObject> _logo;
};

}  // namespace Obrin::QELWorld
