#include "app/launch/ScriptRunner.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/PopupToken.h"
#include "mvc/Facade.h"
#include "app/views/ViewManager.h"
#include "engine/app/Presentation.h"
#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace Obrin::QELWorld {

namespace {

constexpr int DRAG_FRAMES = 10;
constexpr double EXPECT_TIMEOUT = 2;

struct Verb {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
    bool restIsText;  // the last argument takes the rest of the line
};

const Verb VERBS[] = {
    {"wait", 1, 1, false},       {"wait-view", 1, 2, false}, {"wait-node", 1, 2, false},
    {"click", 1, 1, false},      {"drag", 3, 3, false},      {"type", 2, 2, true},
    {"key", 1, 1, false},        {"screenshot", 1, 1, true}, {"expect-text", 2, 2, true},
    {"send", 1, 2, true},        {"tap", 2, 2, false},
};

// A notification body from script JSON: true/false, a number, a text, or an object naming a
// popup ({"popup": "PopupModal", "question": …, "details": …, "positive": …, "negative": …,
// "close": true}) that becomes a popup token whose answer is traced as "kind":"response".
bool BodyFromJson(const std::string& pText, Mvc::Body* pBody, std::string* pError) {
    auto json = nlohmann::json::parse(pText, nullptr, false);
    if (json.is_discarded()) {
        *pError = "the body is not JSON: " + pText;
        return false;
    }
    if (json.is_boolean()) {
        *pBody = Mvc::Body(json.get<bool>());
    } else if (json.is_number_integer()) {
        *pBody = Mvc::Body(json.get<int>());
    } else if (json.is_number()) {
        *pBody = Mvc::Body(json.get<double>());
    } else if (json.is_string()) {
        *pBody = Mvc::Body(json.get<std::string>());
    } else if (json.is_object() && json.contains("popup") && json["popup"].is_string()) {
        auto name = FrameworkEnums::ParsePopupName(json["popup"].get<std::string>());
        if (!name) {
            *pError = "unknown popup '" + json["popup"].get<std::string>() + "'";
            return false;
        }
        auto traceAnswer = [](std::shared_ptr<PopupToken> pToken) {
            Engine::Trace::Value answer = std::monostate{};
            if (const int* response = pToken->ResponseBody.AsInt()) answer = static_cast<double>(*response);
            Engine::Trace::Write("response", {{"popup", FrameworkEnums::Name(pToken->GetPopupName())}, {"value", answer}});
        };
        auto text = [&](const char* pKey) { return json.value(pKey, std::string()); };
        if (json.contains("question") || json.contains("positive")) {
            *pBody = Mvc::Body(std::make_shared<PopupModalToken>(*name, traceAnswer, json.value("close", false),
                                                                 text("question"), text("details"), text("positive"),
                                                                 text("negative"), text("icon")));
        } else {
            *pBody = Mvc::Body(std::make_shared<PopupToken>(*name, traceAnswer));
        }
    } else {
        *pError = "a body is true/false, a number, a text or a popup object";
        return false;
    }
    return true;
}

const Verb* FindVerb(const std::string& pName) {
    for (const Verb& verb : VERBS)
        if (pName == verb.name) return &verb;
    return nullptr;
}

bool ParseSeconds(const std::string& pText, double* pOut) {
    char* end = nullptr;
    *pOut = std::strtod(pText.c_str(), &end);
    return end && *end == '\0' && !pText.empty() && *pOut >= 0;
}

std::string Trim(const std::string& pText) {
    size_t start = pText.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    size_t end = pText.find_last_not_of(" \t\r");
    return pText.substr(start, end - start + 1);
}

Engine::GameObject* FindByName(Engine::GameObject* pObject, const std::string& pName) {
    if (pObject->name() == pName && pObject->activeInHierarchy()) return pObject;
    for (const auto& child : pObject->children())
        if (Engine::GameObject* found = FindByName(child.get(), pName)) return found;
    return nullptr;
}

void Pointer(Engine::PointerAction pAction, float pX, float pY) {
    Engine::PointerEvent event;
    event.action = pAction;
    event.position = {pX, pY};
    Engine::EventSystem::Instance().InjectPointer(event);
}

}  // namespace

bool ScriptRunner::Load(const std::string& pPath, std::string* pError) {
    std::ifstream file(pPath);
    if (!file) {
        *pError = "cannot read the script '" + pPath + "'";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), pError)) {
        *pError = pPath + ": " + *pError;
        return false;
    }
    return true;
}

bool ScriptRunner::Parse(const std::string& pText, std::string* pError) {
    _steps.clear();
    _next = 0;
    _running = _failed = false;
    std::istringstream lines(pText);
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Step step;
        step.line = number;
        step.source = line;
        words >> step.verb;
        const Verb* verb = FindVerb(step.verb);
        if (!verb) {
            *pError = "line " + std::to_string(number) + ": unknown step '" + step.verb + "'";
            return false;
        }
        for (std::string word; step.args.size() + (verb->restIsText ? 1 : 0) < verb->maxArgs && words >> word;)
            step.args.push_back(word);
        if (verb->restIsText) {
            std::string rest;
            std::getline(words, rest);
            rest = Trim(rest);
            if (!rest.empty()) step.args.push_back(rest);
        } else {
            std::string extra;
            if (words >> extra) {
                *pError = "line " + std::to_string(number) + ": too many arguments for '" + step.verb + "'";
                return false;
            }
        }
        if (step.args.size() < verb->minArgs) {
            *pError = "line " + std::to_string(number) + ": '" + step.verb + "' needs " +
                      std::to_string(verb->minArgs) + " argument(s)";
            return false;
        }
        double seconds;
        if ((step.verb == "wait" && !ParseSeconds(step.args[0], &seconds)) ||
            ((step.verb == "wait-view" || step.verb == "wait-node") && step.args.size() > 1 &&
             !ParseSeconds(step.args[1], &seconds))) {
            *pError = "line " + std::to_string(number) + ": not a number of seconds in '" + line + "'";
            return false;
        }
        if (step.verb == "wait-view" && !FrameworkEnums::ParseViewName(step.args[0])) {
            *pError = "line " + std::to_string(number) + ": unknown view '" + step.args[0] + "'";
            return false;
        }
        if (step.verb == "key" && !Engine::ParseKeyName(step.args[0])) {
            *pError = "line " + std::to_string(number) + ": unknown key '" + step.args[0] + "'";
            return false;
        }
        if (step.verb == "send" && step.args.size() > 1) {
            Mvc::Body ignored;
            std::string error;
            if (!BodyFromJson(step.args[1], &ignored, &error)) {
                *pError = "line " + std::to_string(number) + ": " + error;
                return false;
            }
        }
        if (step.verb == "tap" || step.verb == "drag") {
            double ignored;
            auto number_ok = [&](const std::string& pText) {
                char* end = nullptr;
                ignored = std::strtod(pText.c_str(), &end);
                return end && *end == '\0';
            };
            size_t first = step.verb == "tap" ? 0 : 1;
            if (!number_ok(step.args[first]) || !number_ok(step.args[first + 1])) {
                *pError = "line " + std::to_string(number) + ": " + step.verb +
                          (step.verb == "tap" ? " needs X Y in pixels" : " needs DX DY in pixels");
                return false;
            }
        }
        _steps.push_back(std::move(step));
    }
    return true;
}

Engine::GameObject* ScriptRunner::FindNode(const std::string& pPath) {
    auto& world = Engine::World::Instance();
    if (pPath.rfind("//", 0) == 0) {
        std::string name = pPath.substr(2);
        for (Engine::GameObject* root : world.Roots())
            if (Engine::GameObject* found = FindByName(root, name)) return found;
        return nullptr;
    }
    size_t slash = pPath.find('/');
    std::string rootName = pPath.substr(0, slash);
    for (Engine::GameObject* root : world.Roots()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        if (Engine::GameObject* found = root->Find(pPath.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool ScriptRunner::NodeReady(const std::string& pPath, bool pTappable) const {
    Engine::GameObject* node = FindNode(pPath);
    if (!node || !node->activeInHierarchy()) return false;
    return !pTappable || Engine::EventSystem::Instance().IsReachable(node);
}

void ScriptRunner::Fail(const Step& pStep, const std::string& pMessage) {
    _failed = true;
    _error = "script line " + std::to_string(pStep.line) + " (" + pStep.verb + "): " + pMessage;
    Engine::Log::Error(_error);
}

void ScriptRunner::Tick() {
    if (_failed || _next >= _steps.size()) return;
    const Step& step = _steps[_next];
    if (!_running) {
        _running = true;
        _phase = 0;
        _frames = 0;
        if (!Begin(step)) return;
    }
    if (!Continue(step) || _failed) return;
    // Typed text may be a password: only the verb and the node go to the trace.
    std::string shown = step.verb == "type" ? step.verb + " " + step.args[0] : step.source;
    Engine::Trace::Write("script", {{"line", static_cast<double>(step.line)}, {"step", shown}});
    _running = false;
    ++_next;
}

bool ScriptRunner::Begin(const Step& pStep) {
    double now = Engine::Time::realtimeSinceStartup();
    double seconds = DEFAULT_TIMEOUT;
    if (pStep.verb == "wait") ParseSeconds(pStep.args[0], &seconds);
    if ((pStep.verb == "wait-view" || pStep.verb == "wait-node") && pStep.args.size() > 1)
        ParseSeconds(pStep.args[1], &seconds);
    if (pStep.verb == "expect-text") seconds = EXPECT_TIMEOUT;
    _deadline = now + seconds;
    return true;
}

bool ScriptRunner::Continue(const Step& pStep) {
    const std::string& verb = pStep.verb;
    double now = Engine::Time::realtimeSinceStartup();
    bool late = now >= _deadline;

    if (verb == "wait") return late;
    if (verb == "wait-view") {
        auto view = FrameworkEnums::ParseViewName(pStep.args[0]);
        if (ViewManager::CurrentViewName() == *view && !ViewManager::CurrentlyTransitioning()) return true;
        if (late) Fail(pStep, "the view " + pStep.args[0] + " did not show in time");
        return late;
    }
    if (verb == "wait-node") {
        if (NodeReady(pStep.args[0], false)) return true;
        if (late) Fail(pStep, "no active node at '" + pStep.args[0] + "'");
        return late;
    }
    if (verb == "send") {
        Mvc::Body body;
        std::string error;
        if (pStep.args.size() > 1 && !BodyFromJson(pStep.args[1], &body, &error)) {
            Fail(pStep, error);
            return true;
        }
        Mvc::Facade::Instance().SendNotification(pStep.args[0], std::move(body));
        return true;
    }
    if (verb == "key") {
        Engine::KeyEvent event;
        event.key = *Engine::ParseKeyName(pStep.args[0]);
        Engine::EventSystem::Instance().InjectKey(event);
        return true;
    }
    if (verb == "screenshot") {
        Engine::Renderer* renderer = Engine::ActiveRenderer();
        std::string error;
        if (!renderer) {
            Fail(pStep, "no renderer");
        } else if (!renderer->SaveScreenshot(pStep.args[0], &error)) {
            Fail(pStep, error);
        }
        return true;
    }
    if (verb == "expect-text") {
        Engine::GameObject* node = FindNode(pStep.args[0]);
        std::string actual;
        bool found = false;
        if (node) {
            if (auto* field = node->GetComponent<Engine::InputField>()) {
                actual = field->text();
                found = true;
            } else if (auto* text = node->GetComponent<Engine::Text>()) {
                actual = text->text();
                found = true;
            }
        }
        const std::string& expected = pStep.args.size() > 1 ? pStep.args[1] : std::string();
        if (found && actual == expected) return true;
        if (late)
            Fail(pStep, found ? "the text is '" + actual + "', not '" + expected + "'"
                              : "no text at '" + pStep.args[0] + "'");
        return late;
    }

    if (verb == "tap") {
        float x = std::strtof(pStep.args[0].c_str(), nullptr), y = std::strtof(pStep.args[1].c_str(), nullptr);
        if (_phase == 0) {
            Pointer(Engine::PointerAction::Down, x, y);
            _phase = 1;
            return false;
        }
        Pointer(Engine::PointerAction::Up, x, y);
        return true;
    }

    // click, drag and type press on a node once it can be tapped.
    if (_phase == 0) {
        if (!NodeReady(pStep.args[0], true)) {
            if (late) Fail(pStep, "no reachable node at '" + pStep.args[0] + "'");
            return late;
        }
        Engine::Vec2 centre = Engine::UiTree::ScreenCenter(FindNode(pStep.args[0]));
        _startX = centre.x;
        _startY = centre.y;
        if (verb == "drag") {
            _dragX = std::strtof(pStep.args[1].c_str(), nullptr);
            _dragY = std::strtof(pStep.args[2].c_str(), nullptr);
        }
        Pointer(Engine::PointerAction::Down, _startX, _startY);
        _phase = 1;
        return false;
    }
    if (verb == "drag") {
        if (_frames < DRAG_FRAMES) {
            ++_frames;
            float t = static_cast<float>(_frames) / DRAG_FRAMES;
            Pointer(Engine::PointerAction::Move, _startX + _dragX * t, _startY + _dragY * t);
            return false;
        }
        Pointer(Engine::PointerAction::Up, _startX + _dragX, _startY + _dragY);
        return true;
    }
    if (_phase == 1) {
        Pointer(Engine::PointerAction::Up, _startX, _startY);
        if (verb == "click") return true;
        _phase = 2;
        return false;
    }
    // type: the tap has focused the field.
    Engine::EventSystem::Instance().InjectText(pStep.args[1]);
    return true;
}

}  // namespace Obrin::QELWorld
