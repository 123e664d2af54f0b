/*
 * Plays a text scenario against the running app. Parse turns each line into a step and rejects bad
 * syntax before anything runs; Tick then works on one step at a time, with Begin taking the
 * deadline and the notification counts and Continue being called until the step is over. Steps act
 * through the same event system, facade and renderer as the app. The first failure stops the run
 * for good, and the step index stays on the failed step.
 */
#include "app/launch/ScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/TokenClasses.h"
#include "app/launch/AppLibraries.h"
#include "app/launch/RuntimeTrace.h"
#include "app/views/ViewManager.h"
#include "engine/app/Presentation.h"
#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Attribution.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace fs = std::filesystem;

namespace {

// Shared by drag and by a move that names no frame count.
constexpr int DRAG_FRAMES = 10;
// Seconds that an expect step keeps looking before it fails, so a text that changes a moment later
// still passes.
constexpr double EXPECT_TIMEOUT = 2;

// The argument limits count the trailing text as one argument.
struct Verb {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
    bool restIsText;  // the last argument takes the rest of the line
};

// Parse checks a line against this table, but the behaviour is in Continue and ContinueHold. A new
// verb needs both, since Continue treats a verb it does not single out as a press on a node.
const Verb VERBS[] = {
    {"wait", 1, 1, false},       {"wait-view", 1, 2, false},     {"wait-node", 1, 2, false},
    {"wait-trace", 1, 2, false}, {"click", 1, 1, false},         {"drag", 3, 3, false},
    {"type", 2, 2, true},        {"key", 1, 1, false},           {"screenshot", 1, 1, true},
    {"expect-text", 2, 2, true}, {"expect-active", 1, 1, false}, {"send", 1, 2, true},
    {"tap", 2, 2, false},        {"press", 1, 1, false},         {"move", 2, 3, false},
    {"release", 0, 0, false},    {"link", 1, 1, false},
};

bool IsWaitWithTimeout(const std::string& pVerb) {
    return pVerb == "wait-view" || pVerb == "wait-node" || pVerb == "wait-trace";
}

// The libraries' token classes, once per process, before the first body is read.
void RegisterTokenClasses() {
    // The initializer of a function-local static runs once, so later scripts in the same process
    // register nothing again.
    static const bool registered = [] {
        for (const AppLibrary& library : AppLibraries())
            if (library.registerTokenClasses) library.registerTokenClasses();
        return true;
    }();
    (void)registered;
}

// A popup a script opens reports its answer to the trace, by the answer's name.
void TraceAnswer(std::shared_ptr<PopupToken> pToken) {
    Engine::Trace::Write("response", {{"popup", FrameworkEnums::Name(pToken->GetPopupName())},
                                      {"value", PopupAnswer(*pToken)}});
}

// The short popup form, {"popup": NAME, "question", "details", "positive", "negative", "close",
// "icon"}, written out as the token class it stands for.
std::string FromShortPopupForm(const std::string& pText) {
    // Parsing without exceptions gives a value that is not an object when the text is bad. Such
    // text is returned unchanged, so the token reader is the one to judge it.
    auto json = nlohmann::json::parse(pText, nullptr, false);
    if (!json.is_object() || json.contains("class") || !json.contains("popup")) return pText;
    static const std::pair<const char*, const char*> DIALOG_FIELDS[] = {
        {"question", "questionLabel"},       {"details", "detailsLabel"},
        {"positive", "buttonLabelPositive"}, {"negative", "buttonLabelNegative"},
        {"close", "showCloseButton"},        {"icon", "iconSprite"}};
    // Only a question or a positive label makes it a dialog. A plain popup takes over its name and
    // none of the other short fields.
    bool dialog = json.contains("question") || json.contains("positive");
    nlohmann::json token = {{"class", dialog ? "PopupModalToken" : "PopupToken"},
                            {"popupName", json["popup"]}};
    if (dialog)
        for (const auto& [shortName, field] : DIALOG_FIELDS)
            if (json.contains(shortName)) token[field] = json[shortName];
    return token.dump();
}

// A body for `send`. While the script is read its nodes do not exist yet: paths are not looked up.
bool BodyFromScript(const std::string& pText, bool pFindNodes, Mvc::Body* pBody, std::string* pError) {
    TokenContext context;
    // Set in both modes, so a popup built from the body has somewhere to report its answer.
    context.popupResponse = TraceAnswer;
    if (pFindNodes) context.findNode = ScriptRunner::FindNode;
    return TokenClasses::BodyFromText(FromShortPopupForm(pText), context, pBody, pError);
}

// Asked when a step runs and not while parsing, because the facade's commands may be registered
// after the script was read.
bool IsKnownName(const std::string& pName) {
    return IsKnownNotificationName(pName) || Mvc::Facade::Instance().HasCommand(pName);
}

// Verbs match exactly, including case; null means unknown.
const Verb* FindVerb(const std::string& pName) {
    for (const Verb& verb : VERBS)
        if (pName == verb.name) return &verb;
    return nullptr;
}

bool IsNumber(const std::string& pText) {
    char* end = nullptr;
    (void)std::strtod(pText.c_str(), &end);
    // The whole text must be used up: for "12px" the conversion stops at the p and the text is
    // refused.
    return !pText.empty() && end && *end == '\0';
}

// A move's frame count: a whole number from 1.
bool ParseFrames(const std::string& pText, int* pOut) {
    char* end = nullptr;
    long frames = std::strtol(pText.c_str(), &end, 10);
    // A text such as "2.5" stops at the dot and fails. The upper limit also keeps the conversion
    // to int in range.
    if (pText.empty() || !end || *end != '\0' || frames < 1 || frames > 100000) return false;
    *pOut = static_cast<int>(frames);
    return true;
}

bool ParseSeconds(const std::string& pText, double* pOut) {
    char* end = nullptr;
    *pOut = std::strtod(pText.c_str(), &end);
    // Zero is allowed and negative values are not. The output is written even when the result is
    // false, so callers must check the result first.
    return end && *end == '\0' && !pText.empty() && *pOut >= 0;
}

std::string Trim(const std::string& pText) {
    // The carriage return is included so that scripts with Windows line ends read the same.
    size_t start = pText.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    size_t end = pText.find_last_not_of(" \t\r");
    return pText.substr(start, end - start + 1);
}

// Searches depth first and tests a node before its children, so an outer match wins over one
// nested inside it. Nodes that are not active in the hierarchy never match.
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

// Checks each line fully and stops at the first bad one. What passes here is relied on later:
// Continue converts numbers and looks up views and keys without testing them again.
bool ScriptRunner::Parse(const std::string& pText, std::string* pError) {
    RegisterTokenClasses();
    // All progress is reset, so the same runner can take another script.
    _steps.clear();
    _awaited.clear();
    _next = 0;
    _running = _failed = _held = false;
    std::istringstream lines(pText);
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        // Blank lines and remarks are counted too, so reported numbers match the file.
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
        // One slot is kept back for trailing text. The count is tested before the next word is
        // read, or that word would be lost from the text. For "type //Name hello there" the loop
        // takes //Name and the rest becomes the single argument "hello there".
        for (std::string word;
             step.args.size() + (verb->restIsText ? 1 : 0) < verb->maxArgs && words >> word;)
            step.args.push_back(word);
        if (verb->restIsText) {
            std::string rest;
            std::getline(words, rest);
            rest = Trim(rest);
            if (!rest.empty()) step.args.push_back(rest);
        } else {
            std::string extra;
            // For verbs without trailing text, one more readable word is enough to refuse the
            // line.
            if (words >> extra) {
                *pError = "line " + std::to_string(number) + ": too many arguments for '" + step.verb + "'";
                return false;
            }
        }
        // Comes before the checks below, which index the arguments without testing how many there
        // are.
        if (step.args.size() < verb->minArgs) {
            *pError = "line " + std::to_string(number) + ": '" + step.verb + "' needs " +
                      std::to_string(verb->minArgs) + " argument(s)";
            return false;
        }
        double seconds;
        if ((step.verb == "wait" && !ParseSeconds(step.args[0], &seconds)) ||
            (IsWaitWithTimeout(step.verb) && step.args.size() > 1 && !ParseSeconds(step.args[1], &seconds))) {
            *pError = "line " + std::to_string(number) + ": not a number of seconds in '" + line + "'";
            return false;
        }
        // Continue dereferences the parsed view without a test, which is valid only because of
        // this check.
        if (step.verb == "wait-view" && !FrameworkEnums::ParseViewName(step.args[0])) {
            *pError = "line " + std::to_string(number) + ": unknown view '" + step.args[0] + "'";
            return false;
        }
        // The key step likewise relies on this name having been parsed.
        if (step.verb == "key" && !Engine::ParseKeyName(step.args[0])) {
            *pError = "line " + std::to_string(number) + ": unknown key '" + step.args[0] + "'";
            return false;
        }
        if (step.verb == "link" && !Engine::Attribution::IsLaunchLink(step.args[0])) {
            *pError = "line " + std::to_string(number) + ": link expects an https:// or qelworld:// link";
            return false;
        }
        if (step.verb == "send" && step.args.size() > 1) {
            // The body is built only to find mistakes early and is then dropped. The step builds
            // it again when it runs, this time with nodes looked up.
            Mvc::Body ignored;
            std::string error;
            if (!BodyFromScript(step.args[1], false, &ignored, &error)) {
                *pError = "line " + std::to_string(number) + ": " + error;
                return false;
            }
        }
        if (step.verb == "tap" || step.verb == "drag" || step.verb == "move") {
            // A drag names its node first, so its two numbers start one place later.
            size_t first = step.verb == "drag" ? 1 : 0;
            if (!IsNumber(step.args[first]) || !IsNumber(step.args[first + 1])) {
                *pError = "line " + std::to_string(number) + ": " + step.verb +
                          (step.verb == "tap" ? " needs X Y in pixels" : " needs DX DY in pixels");
                return false;
            }
            int frames;
            if (step.verb == "move" && step.args.size() > 2 && !ParseFrames(step.args[2], &frames)) {
                *pError = "line " + std::to_string(number) + ": move needs FRAMES as a whole number from 1";
                return false;
            }
        }
        // Each awaited name is stored once, however many steps wait for it, and its position is
        // the index into the count lists.
        if (step.verb == "wait-trace" &&
            std::find(_awaited.begin(), _awaited.end(), step.args[0]) == _awaited.end())
            _awaited.push_back(step.args[0]);
        _steps.push_back(std::move(step));
    }
    // Before the first step, "the step before" is the start of the run.
    _sentAtStep.assign(_awaited.size(), 0);
    // Both lists have the length and order of _awaited, so one index serves all three.
    _sentAtPreviousStep = _sentAtStep;
    return true;
}

// Resolves a path to a node or null. A plain path starts at a root of that name and may return an
// inactive node; the "//" form begins with a search for an active one.
Engine::GameObject* ScriptRunner::FindNode(const std::string& pPath) {
    auto& world = Engine::World::Instance();
    if (pPath.rfind("//", 0) == 0) {
        // "//Name/Rest": the first active node of that name, then the path below it.
        size_t slash = pPath.find('/', 2);
        std::string name = pPath.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        // The first root holding a match decides: if the rest of the path is not below that node,
        // the result is null and no other match is tried.
        for (Engine::GameObject* root : world.Roots())
            if (Engine::GameObject* found = FindByName(root, name))
                return slash == std::string::npos ? found : found->Find(pPath.substr(slash + 1));
        return nullptr;
    }
    size_t slash = pPath.find('/');
    std::string rootName = pPath.substr(0, slash);
    for (Engine::GameObject* root : world.Roots()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        // Several roots can share a name, so a failed lookup below one moves on to the next.
        if (Engine::GameObject* found = root->Find(pPath.substr(slash + 1))) return found;
    }
    return nullptr;
}

// The condition a step waits for before using a node. With pTappable the event system must also be
// able to reach it, which a merely active node does not guarantee.
bool ScriptRunner::NodeReady(const std::string& pPath, bool pTappable) const {
    Engine::GameObject* node = FindNode(pPath);
    if (!node || !node->activeInHierarchy()) return false;
    return !pTappable || Engine::EventSystem::Instance().IsReachable(node);
}

std::string ScriptRunner::Step::Shown() const {
    // Typed text may be a password: only the verb and the node are ever shown. A link's query
    // carries the member's identifiers.
    if (verb == "type") return verb + " " + args[0];
    if (verb == "link") return verb + " " + Engine::Attribution::WithoutQuery(args[0]);
    // Other verbs are shown as the trimmed line from the script. The trace and the timeout message
    // both use this form, so a new verb with private arguments needs a case above.
    return source;
}

void ScriptRunner::Report(const std::string& pMessage) {
    Engine::Log::Error(pMessage);
    // With the console log off, the reason for a failed run still reaches whoever started it.
    if (_setup.echoFailures) std::fprintf(stderr, "qelworld: %s\n", pMessage.c_str());
}

void ScriptRunner::Fail(const Step& pStep, const std::string& pMessage) {
    // This flag is what ends the run: Tick returns at once from then on. Callers still have to
    // return from their own step.
    _failed = true;
    _error = "script line " + std::to_string(pStep.line) + " (" + pStep.verb + "): " + pMessage;
    Report(_error);
}

void ScriptRunner::ReportTimeout() {
    // With no step left there is nothing that the time could have run out on.
    if (_next >= _steps.size()) return;
    const Step& step = _steps[_next];
    Report("--script: the time ran out at script line " + std::to_string(step.line) + " (" + step.Shown() +
           ")");
}

std::string ScriptRunner::ScreenshotPath(const std::string& pName) const {
    fs::path path(pName);
    // An absolute path is used as given, and so is a relative one when no folder was set.
    if (path.is_relative() && !_setup.screenshotFolder.empty())
        path = fs::path(_setup.screenshotFolder) / path;
    return path.string();
}

// Advances the scenario by at most one finished step per call. A new step gets its Begin and its
// first Continue in the same call, so a step with nothing to wait for takes a single tick.
void ScriptRunner::Tick() {
    if (_failed || _next >= _steps.size()) return;
    const Step& step = _steps[_next];
    if (!_running) {
        _running = true;
        // Phase and frame count belong to the current step and must start at zero, since the
        // pointer steps use them to tell where they are.
        _phase = 0;
        _frames = 0;
        if (!Begin(step)) return;
    }
    // A failed step returns here before the trace record and the advance, so _next still points at
    // it.
    if (!Continue(step) || _failed) return;
    Engine::Trace::Write("script", {{"line", static_cast<double>(step.line)}, {"step", step.Shown()}});
    _running = false;
    ++_next;
}

bool ScriptRunner::Begin(const Step& pStep) {
    // The old counts move back one step before new ones are taken. A wait-trace compares with the
    // start of the step before it, so it also sees what that step caused. If a name stood at 4
    // when a send began and the send made it 5, the following wait finds 5 > 4 and passes at once.
    _sentAtPreviousStep = _sentAtStep;
    for (size_t i = 0; i < _awaited.size(); ++i) _sentAtStep[i] = NotificationsSent(_awaited[i]);
    double now = Engine::Time::realtimeSinceStartup();
    // This default also bounds click, drag, type and press while they wait for their node.
    double seconds = DEFAULT_TIMEOUT;
    if (pStep.verb == "wait") ParseSeconds(pStep.args[0], &seconds);
    if (IsWaitWithTimeout(pStep.verb) && pStep.args.size() > 1) ParseSeconds(pStep.args[1], &seconds);
    if (pStep.verb == "expect-text" || pStep.verb == "expect-active") seconds = EXPECT_TIMEOUT;
    // For a plain wait the deadline is the goal; for the other steps it is the point of failure.
    _deadline = now + seconds;
    return true;
}

// Returns true once the step is over, whether it passed or failed, and false to be called again on
// the next tick. The waiting verbs test their condition before the deadline, so one that comes
// true on the last tick still passes.
bool ScriptRunner::Continue(const Step& pStep) {
    const std::string& verb = pStep.verb;
    double now = Engine::Time::realtimeSinceStartup();
    bool late = now >= _deadline;

    if (verb == "wait") return late;
    if (verb == "wait-view") {
        auto view = FrameworkEnums::ParseViewName(pStep.args[0]);
        // The view must also have finished its transition; being current is not enough.
        if (ViewManager::CurrentViewName() == *view && !ViewManager::CurrentlyTransitioning()) return true;
        if (late) Fail(pStep, "the view " + pStep.args[0] + " did not show in time");
        return late;
    }
    if (verb == "wait-node") {
        if (NodeReady(pStep.args[0], false)) return true;
        if (late) Fail(pStep, "no active node at '" + pStep.args[0] + "'");
        return late;
    }
    if (verb == "wait-trace") {
        const std::string& name = pStep.args[0];
        // A name that nothing knows fails at once instead of using up the whole timeout.
        if (!IsKnownName(name)) {
            Fail(pStep, "unknown notification '" + name + "'");
            return true;
        }
        size_t index =
            static_cast<size_t>(std::find(_awaited.begin(), _awaited.end(), name) - _awaited.begin());
        // The lookup cannot miss, because Parse put the name of each wait-trace step into
        // _awaited.
        if (NotificationsSent(name) > _sentAtPreviousStep[index]) return true;
        if (late) Fail(pStep, "no notification " + name + " was sent in time");
        return late;
    }
    if (verb == "send") {
        const std::string& name = pStep.args[0];
        if (!IsKnownName(name)) {
            Fail(pStep, "unknown notification '" + name + "'");
            return true;
        }
        Mvc::Body body;
        std::string error;
        // Nodes are resolved now, so a path in the body refers to the scene as it is when the step
        // runs.
        if (pStep.args.size() > 1 && !BodyFromScript(pStep.args[1], true, &body, &error)) {
            Fail(pStep, error);
            return true;
        }
        Mvc::Facade::Instance().SendNotification(name, std::move(body));
        return true;
    }
    if (verb == "link") {
        Engine::Attribution::OpenedFromLink(pStep.args[0]);
        return true;
    }
    if (verb == "key") {
        Engine::KeyEvent event;
        // Dereferenced without a test because Parse accepted the name.
        event.key = *Engine::ParseKeyName(pStep.args[0]);
        Engine::EventSystem::Instance().InjectKey(event);
        return true;
    }
    if (verb == "screenshot") {
        Engine::Renderer* renderer = Engine::ActiveRenderer();
        std::string path = ScreenshotPath(pStep.args[0]);
        std::error_code ec;
        // The error code overload keeps a folder that cannot be made from throwing. A bare file
        // name has no parent folder and skips this.
        if (fs::path folder = fs::path(path).parent_path(); !folder.empty())
            fs::create_directories(folder, ec);
        std::string error;
        if (!renderer) {
            Fail(pStep, "no renderer");
        } else if (!renderer->SaveScreenshot(path, &error)) {
            Fail(pStep, error);
        }
        return true;
    }
    if (verb == "expect-text") {
        Engine::GameObject* node = FindNode(pStep.args[0]);
        std::string actual;
        bool found = false;
        if (node) {
            // An input field is preferred over a text on the same node.
            if (auto* field = node->GetComponent<Engine::InputField>()) {
                // A password reads back as its mask, never in clear.
                bool secret = field->contentType() == Engine::InputField::ContentType::Password;
                actual = secret ? field->DisplayText() : field->text();
                found = true;
            } else if (auto* text = node->GetComponent<Engine::Text>()) {
                actual = text->text();
                found = true;
            }
        }
        const std::string& expected = pStep.args.size() > 1 ? pStep.args[1] : std::string();
        // The comparison is exact, including case. Until the deadline a mismatch only means trying
        // again.
        if (found && actual == expected) return true;
        if (late)
            Fail(pStep, found ? "the text is '" + actual + "', not '" + expected + "'"
                              : "no text at '" + pStep.args[0] + "'");
        return late;
    }
    if (verb == "expect-active") {
        Engine::GameObject* node = FindNode(pStep.args[0]);
        // An inactive node may still become active, so the step keeps looking until its time is
        // up.
        if (node && node->activeInHierarchy()) return true;
        // A "//Name" path finds active nodes only.
        const char* missing = pStep.args[0].rfind("//", 0) == 0 ? "no active node at '" : "no node at '";
        if (late)
            Fail(pStep,
                 node ? "the node at '" + pStep.args[0] + "' is not active" : missing + pStep.args[0] + "'");
        return late;
    }

    if (verb == "press" || verb == "move" || verb == "release") return ContinueHold(pStep);

    if (verb == "tap") {
        float x = std::strtof(pStep.args[0].c_str(), nullptr),
              y = std::strtof(pStep.args[1].c_str(), nullptr);
        // Down and up go out on separate ticks, which gives the app a frame between them. The
        // position is taken as given, with no check that anything is there.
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
        // The wait for the node ends with the press. Later phases do not look at the node again.
        if (!NodeReady(pStep.args[0], true)) {
            if (late) Fail(pStep, "no reachable node at '" + pStep.args[0] + "'");
            return late;
        }
        // The centre is read once and kept, so the release and the moves are measured from the
        // press point even if the node has moved since.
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
            // The fraction runs from 0.1 to 1 over ten ticks. A drag of 50 pixels moves 5 on the
            // first and reaches the full 50 on the tenth; the release follows on the next tick, at
            // the same end point.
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
        // Only type gets here. The text waits one more tick after the release.
        _phase = 2;
        return false;
    }
    // type: the tap has focused the field.
    Engine::EventSystem::Instance().InjectText(pStep.args[1]);
    return true;
}

// Handles press, move and release, which share one pointer held across steps. The held state lives
// in members that Tick does not reset, so any number of other steps can come between them.
bool ScriptRunner::ContinueHold(const Step& pStep) {
    const std::string& verb = pStep.verb;
    if (verb == "press") {
        // A second press would lose the first position, so it fails and names the line that still
        // holds the pointer.
        if (_held) {
            Fail(pStep, "the pointer is already held since line " + std::to_string(_heldSince) +
                            "; release it first");
            return true;
        }
        if (!NodeReady(pStep.args[0], true)) {
            bool late = Engine::Time::realtimeSinceStartup() >= _deadline;
            if (late) Fail(pStep, "no reachable node at '" + pStep.args[0] + "'");
            return late;
        }
        Engine::Vec2 centre = Engine::UiTree::ScreenCenter(FindNode(pStep.args[0]));
        // Recorded as held only once the node could be reached, so a press that times out leaves
        // no pointer to release.
        _held = true;
        _heldSince = pStep.line;
        _heldX = centre.x;
        _heldY = centre.y;
        Pointer(Engine::PointerAction::Down, _heldX, _heldY);
        return true;
    }
    if (!_held) {
        Fail(pStep, "no pointer is held; press on a node first");
        return true;
    }
    if (verb == "release") {
        _held = false;
        // The release goes to the last position a move reached, or to the press point if there was
        // none.
        Pointer(Engine::PointerAction::Up, _heldX, _heldY);
        return true;
    }
    // move: one step of the way each frame, from where the pointer was when the step began.
    int frames = DRAG_FRAMES;
    // The text passed this same check in Parse, so the default is replaced whenever a count was
    // given.
    if (pStep.args.size() > 2) ParseFrames(pStep.args[2], &frames);
    // Tick cleared the frame count when the step began, so this runs on the first frame only and
    // fixes the start and the distance.
    if (_frames == 0) {
        _startX = _heldX;
        _startY = _heldY;
        _dragX = std::strtof(pStep.args[0].c_str(), nullptr);
        _dragY = std::strtof(pStep.args[1].c_str(), nullptr);
    }
    ++_frames;
    float t = static_cast<float>(_frames) / static_cast<float>(frames);
    // Each position is worked out from the start, so rounding does not add up. "move 100 0 4" puts
    // the pointer 25, 50, 75 and 100 pixels along on four ticks. The held position is updated as
    // well, so a following move or release carries on from there.
    _heldX = _startX + _dragX * t;
    _heldY = _startY + _dragY * t;
    Pointer(Engine::PointerAction::Move, _heldX, _heldY);
    // The last move and the end of the step fall on the same tick, and the pointer stays down.
    return _frames >= frames;
}

}  // namespace Obrin::QELWorld
