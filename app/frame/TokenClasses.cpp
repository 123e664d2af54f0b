/*
 * Builds notification bodies from JSON text. BodyFromText parses the text and Build maps the value
 * to a body; for an object it looks up the builder registered under the "class" name and lets it
 * read its fields through a TokenFields. Each read notes the field's name and records a fault
 * instead of throwing it, so a builder can read on and Build decides at the end. Body fields call
 * Build again, which is how tokens nest. The builders of the frame's own classes stand at the end
 * and fill the registry on its first use.
 */
#include "app/frame/TokenClasses.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "app/frame/AnalyticsToken.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/ViewToken.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

using json = nlohmann::json;

// Defined here so that the header needs no JSON type. It only refers to the object, which must
// outlive the TokenFields reading it.
struct TokenFields::Source {
    const json& object;
};

namespace {

std::string Joined(const std::vector<std::string>& pNames) {
    std::string text;
    for (const std::string& name : pNames) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Shown values are cut short: an error line names the value, it does not repeat a page of it.
std::string Shown(const json& pValue) {
    std::string text = pValue.dump();
    // The limit counts the dots: a dump of 61 characters becomes 57 plus three dots, while one of
    // exactly 60 is kept whole.
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

}  // namespace

// A friend of TokenFields, so that functions with JSON types in their signatures can reach its
// private members without being declared in the header.
struct TokenFieldsReader {
    using Presence = TokenFields::Presence;

    // The field's value, or nullptr when it is absent (null counts as absent). Either way the
    // class now knows the name.
    static const json* Field(TokenFields& pFields, std::string_view pName, Presence pPresence) {
        std::string name(pName);
        // The name is noted even when the field is absent, because the list also serves as the
        // "fields:" part of the stray-field message. The search keeps a name that is read twice
        // from being listed twice.
        if (std::find(pFields._known.begin(), pFields._known.end(), name) == pFields._known.end())
            pFields._known.push_back(name);
        const json& object = pFields._source.object;
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) {
            if (pPresence == TokenFields::REQUIRED)
                pFields.Fail(pFields._className + " needs '" + name + "'");
            // An absent optional field records no fault, so callers get the same nullptr for both
            // presences and only Ok() tells them apart.
            return nullptr;
        }
        return &*it;
    }

    static void FailType(TokenFields& pFields, std::string_view pName, const char* pExpected,
                         const json& pValue) {
        pFields.Fail(pFields._className + ": '" + std::string(pName) + "' expects " + pExpected + ", got " +
                     Shown(pValue));
    }

    static bool Build(const json& pValue, const TokenContext& pContext, Mvc::Body* pBody,
                      std::string* pError);
};

namespace {

// Declared ahead because Registry needs it, while the builders it lists are defined at the end.
std::map<std::string, TokenBuilder> FrameClasses();

std::map<std::string, TokenBuilder>& Registry() {
    // Built on the first call, so Register works even from another file's static initialiser. The
    // map's order is also the alphabetical order in which error messages list the classes.
    static std::map<std::string, TokenBuilder> registry = FrameClasses();
    return registry;
}

}  // namespace

// Source and context are kept by reference, so a TokenFields must not outlive the Build call that
// makes it.
TokenFields::TokenFields(const Source& pSource, std::string pClassName, const TokenContext& pContext)
    : _source(pSource), _className(std::move(pClassName)), _context(pContext) {}

void TokenFields::Fail(const std::string& pMessage) {
    if (_error.empty()) _error = pMessage;  // the first fault is the one to fix
}

void TokenFields::FailChoice(std::string_view pName, const std::string& pValue,
                             const std::vector<std::string>& pChoices) {
    Fail(_className + ": '" + std::string(pName) + "' has no value \"" + pValue +
         "\" (values: " + Joined(pChoices) + ")");
}

// An empty result means either absent or of the wrong type; the second has already been recorded
// as the error. An empty text is a value like any other and is returned.
std::optional<std::string> TokenFields::Text(std::string_view pName, Presence pPresence) {
    const json* value = TokenFieldsReader::Field(*this, pName, pPresence);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        TokenFieldsReader::FailType(*this, pName, "a text", *value);
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<bool> TokenFields::Bool(std::string_view pName, Presence pPresence) {
    const json* value = TokenFieldsReader::Field(*this, pName, pPresence);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        TokenFieldsReader::FailType(*this, pName, "true or false", *value);
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<double> TokenFields::Number(std::string_view pName, Presence pPresence) {
    const json* value = TokenFieldsReader::Field(*this, pName, pPresence);
    if (!value) return std::nullopt;
    // Whole numbers pass as well, so 2 and 2.5 are both accepted and come back as double.
    if (!value->is_number()) {
        TokenFieldsReader::FailType(*this, pName, "a number", *value);
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<std::vector<std::string>> TokenFields::Texts(std::string_view pName, Presence pPresence) {
    const json* value = TokenFieldsReader::Field(*this, pName, pPresence);
    if (!value) return std::nullopt;
    // The array test must come first: the JSON library iterates a lone text as one element, which
    // would pass the item test. An empty array passes both and gives an empty list, not an absent
    // one.
    bool texts = value->is_array() && std::all_of(value->begin(), value->end(),
                                                  [](const json& pItem) { return pItem.is_string(); });
    if (!texts) {
        TokenFieldsReader::FailType(*this, pName, "a list of texts", *value);
        return std::nullopt;
    }
    return value->get<std::vector<std::string>>();
}

std::optional<std::map<std::string, std::string>> TokenFields::TextMap(std::string_view pName,
                                                                       Presence pPresence) {
    const json* value = TokenFieldsReader::Field(*this, pName, pPresence);
    if (!value) return std::nullopt;
    // An array of texts would pass the item test too, hence the object test. An empty object gives
    // an empty map.
    bool texts = value->is_object() && std::all_of(value->begin(), value->end(),
                                                   [](const json& pItem) { return pItem.is_string(); });
    if (!texts) {
        TokenFieldsReader::FailType(*this, pName, "an object of texts", *value);
        return std::nullopt;
    }
    return value->get<std::map<std::string, std::string>>();
}

std::optional<Mvc::Body> TokenFields::Body(std::string_view pName, Presence pPresence) {
    const json* value = TokenFieldsReader::Field(*this, pName, pPresence);
    if (!value) return std::nullopt;
    Mvc::Body body;
    std::string error;
    // Build may run another builder, which may read a Body of its own, to any depth. Each level
    // puts its class and field in front of the inner message, as in "PopupToken: 'RequestBody':
    // ViewToken needs 'viewName'".
    if (!TokenFieldsReader::Build(*value, _context, &body, &error)) {
        Fail(_className + ": '" + std::string(pName) + "': " + error);
        return std::nullopt;
    }
    return body;
}

Engine::GameObject* TokenFields::Node(std::string_view pName) {
    // The text is read before findNode is tested, so that without a lookup the field name is still
    // noted and its type still checked.
    std::optional<std::string> path = Text(pName);
    if (!path || !_context.findNode) return nullptr;
    Engine::GameObject* node = _context.findNode(*path);
    if (!node) Fail(_className + ": '" + std::string(pName) + "': no node at '" + *path + "'");
    return node;
}

std::optional<PopupName> TokenFields::PopupNameField(std::string_view pName, Presence pPresence) {
    std::optional<std::string> text = Text(pName, pPresence);
    if (!text) return std::nullopt;
    auto name = FrameworkEnums::ParsePopupName(*text);
    // NONE is refused even if the parser knows it, so a builder that gets a value has a real popup
    // name.
    if (!name || *name == PopupName::NONE) {
        Fail(_className + ": '" + std::string(pName) + "' names no popup: \"" + *text + "\"");
        return std::nullopt;
    }
    return name;
}

std::optional<ViewName> TokenFields::ViewNameField(std::string_view pName, Presence pPresence) {
    std::optional<std::string> text = Text(pName, pPresence);
    if (!text) return std::nullopt;
    auto name = FrameworkEnums::ParseViewName(*text);
    if (!name || *name == ViewName::NONE) {
        std::vector<std::string> names = FrameworkEnums::ViewNames();
        // NONE is refused above, so it is taken out of the list of values that the message offers.
        std::erase(names, FrameworkEnums::Name(ViewName::NONE));
        FailChoice(pName, *text, names);
        return std::nullopt;
    }
    return name;
}

// Sets only the options that are present, so the token keeps its own defaults for the rest. The
// reads do not stop at a fault, since each field name has to be noted for the stray-field check;
// the caller must test Ok() afterwards.
void TokenFields::ApplyPopupTokenFields(PopupToken& pToken) {
    using O = PopupLoadOption;
    auto load = Choice<O>("loadOption", {{"LoadAndShow", O::LoadAndShow},
                                         {"LoadAndShowAndPool", O::LoadAndShowAndPool},
                                         {"PreloadOnly", O::PreloadOnly}});
    if (load) pToken.SetLoadOption(*load);
    // The condition tests for presence, not for the value, so a delay of 0 is still applied, as is
    // a false below.
    if (auto delay = Number("delayBeforeInstantiation"))
        pToken.SetDelayBeforeInstantiation(static_cast<float>(*delay));
    if (auto outside = Bool("AllowDismissOutside")) pToken.AllowDismissOutside = *outside;
    if (auto body = Body("RequestBody")) pToken.RequestBody = *body;
    if (Engine::GameObject* parent = Node("ParentRectTransform"))
        pToken.ParentRectTransform = Engine::Weak<Engine::GameObject>(parent);
}

// Picks the body's type from the kind of JSON value. pBody is written only on success and pError
// only on failure, so the caller must look at the result first.
bool TokenFieldsReader::Build(const json& pValue, const TokenContext& pContext, Mvc::Body* pBody,
                              std::string* pError) {
    // A null reaches this point only as the whole text; as the value of a field it counts as
    // absent and Field stops it earlier.
    if (pValue.is_null()) {
        *pBody = Mvc::Body();
    } else if (pValue.is_boolean()) {
        *pBody = Mvc::Body(pValue.get<bool>());
    } else if (pValue.is_number_integer()) {
        // Read into the wider type first so that the range can be tested before narrowing:
        // 2147483647 passes and 2147483648 is refused. The integer case has to stand before
        // is_number, which is true for integers too; 5 therefore makes an int body and 5.0 a
        // double.
        auto number = pValue.get<long long>();
        if (number < INT_MIN || number > INT_MAX) {
            *pError = "the whole number " + pValue.dump() + " is out of range";
            return false;
        }
        *pBody = Mvc::Body(static_cast<int>(number));
    } else if (pValue.is_number()) {
        *pBody = Mvc::Body(pValue.get<double>());
    } else if (pValue.is_string()) {
        *pBody = Mvc::Body(pValue.get<std::string>());
    } else if (pValue.is_array()) {
        // An empty array makes a body with an empty list. A single item that is no integer, such
        // as 1.5 or a text, refuses the whole list.
        std::vector<int> numbers;
        for (const json& item : pValue) {
            if (!item.is_number_integer()) {
                *pError = "a list body holds whole numbers, not " + Shown(item);
                return false;
            }
            numbers.push_back(item.get<int>());
        }
        *pBody = Mvc::Body(std::move(numbers));
    } else {
        // The kinds handled above leave an object here, and its class name selects the builder.
        auto className = pValue.find("class");
        if (className == pValue.end() || !className->is_string()) {
            *pError = "an object body names its token class: {\"class\": NAME, …} (classes: " +
                      Joined(TokenClasses::Names()) + ")";
            return false;
        }
        std::string name = className->get<std::string>();
        auto builder = Registry().find(name);
        if (builder == Registry().end()) {
            *pError = "unknown token class '" + name + "' (classes: " + Joined(TokenClasses::Names()) + ")";
            return false;
        }
        TokenFields::Source source{pValue};
        TokenFields fields(source, name, pContext);
        // The builder must run before the checks below, because its reads fill _known. Its result
        // is not looked at yet: a null is better explained by a stray field or by the recorded
        // fault.
        std::shared_ptr<Mvc::Object> object = builder->second(fields);
        // A misspelt name reads as a missing field too: naming the stray field first points at the typo.
        for (const auto& [key, value] : pValue.items()) {
            // No frame builder asks for "class", so it is exempt by name. With "viewname" written
            // for "viewName", the read has already recorded "ViewToken needs 'viewName'", but this
            // loop reports "ViewToken has no field 'viewname'" and lists viewName,
            // transitionSteps, loadOption and Body.
            if (key == "class" ||
                std::find(fields._known.begin(), fields._known.end(), key) != fields._known.end())
                continue;
            *pError = name + " has no field '" + key + "' (fields: " + Joined(fields._known) + ")";
            return false;
        }
        // The recorded fault wins even when the builder returned an object, so a builder that
        // forgets to test Ok() cannot let a faulty token through.
        if (!fields.Ok()) {
            *pError = fields._error;
            return false;
        }
        // Covers a builder that returns null without calling Fail.
        if (!object) {
            *pError = name + " could not be built";
            return false;
        }
        *pBody = Mvc::Body(std::move(object));
    }
    return true;
}

void TokenClasses::Register(const std::string& pClassName, TokenBuilder pBuilder) {
    // Registry() puts the frame's classes in before this assignment, so a builder registered under
    // one of their names replaces it and is not overwritten later.
    Registry()[pClassName] = std::move(pBuilder);
}

bool TokenClasses::Has(const std::string& pClassName) {
    return Registry().contains(pClassName);
}

std::vector<std::string> TokenClasses::Names() {
    std::vector<std::string> names;
    for (const auto& entry : Registry()) names.push_back(entry.first);
    return names;
}

bool TokenClasses::BodyFromText(const std::string& pText, const TokenContext& pContext, Mvc::Body* pBody,
                                std::string* pError) {
    // The false turns parse exceptions off: bad text comes back as a discarded value, which the
    // next test catches.
    json value = json::parse(pText, nullptr, false);
    if (value.is_discarded()) {
        *pError = "the body is not JSON: " + pText;
        return false;
    }
    return TokenFieldsReader::Build(value, pContext, pBody, pError);
}

namespace {

using F = TokenFields;

// Pairs each step with its ToString name, which is the text that transitionSteps accepts. The loop
// relies on the enum running from 0 without gaps and on Pause5Seconds being its last value; a step
// placed after that would be refused as unknown.
std::vector<std::pair<std::string, TransitionStep>> TransitionSteps() {
    std::vector<std::pair<std::string, TransitionStep>> steps;
    for (int i = 0; i <= static_cast<int>(TransitionStep::Pause5Seconds); ++i)
        steps.emplace_back(ToString(static_cast<TransitionStep>(i)), static_cast<TransitionStep>(i));
    return steps;
}

// Every field is read before anything is checked, so that the stray-field check knows them all.
std::shared_ptr<Mvc::Object> BuildViewToken(F& pFields) {
    using O = ViewLoadOption;
    auto view = pFields.ViewNameField("viewName", F::REQUIRED);
    auto stepNames = pFields.Texts("transitionSteps");
    auto load = pFields.Choice<O>("loadOption", {{"LoadAndChange", O::LoadAndChange},
                                                 {"LoadAndChangeAndPool", O::LoadAndChangeAndPool}});
    auto body = pFields.Body("Body");
    ViewToken::Steps steps;
    const auto choices = TransitionSteps();
    // An absent list gives no steps. The steps keep the order of the text, and an unknown one
    // records a fault that the next test catches.
    for (const std::string& stepName : stepNames.value_or(std::vector<std::string>{}))
        if (auto step = pFields.Choose("transitionSteps", stepName, choices)) steps.push_back(*step);
    // Must come before *view, which is empty when the name was missing or wrong.
    if (!pFields.Ok()) return nullptr;
    auto token = std::make_shared<ViewToken>(*view, steps);
    if (load) token->SetLoadOption(*load);
    if (body) token->Body = *body;
    return token;
}

std::shared_ptr<Mvc::Object> BuildPopupToken(F& pFields) {
    auto name = pFields.PopupNameField("popupName", F::REQUIRED);
    // The token is made even when the name failed, with NONE filling the gap, so that the shared
    // popup fields are still read and noted. The Ok() test at the end then discards it.
    auto token =
        std::make_shared<PopupToken>(name.value_or(PopupName::NONE), pFields.Context().popupResponse);
    pFields.ApplyPopupTokenFields(*token);
    return pFields.Ok() ? token : nullptr;
}

std::shared_ptr<Mvc::Object> BuildPopupModalToken(F& pFields) {
    auto name = pFields.PopupNameField("popupName", F::REQUIRED);
    // A missing label or icon becomes an empty text, which looks the same to the token as one
    // written empty.
    auto text = [&](const char* pName) { return pFields.Text(pName).value_or(""); };
    // The fields are read into variables, not inside the constructor call, where the order of
    // evaluation is unspecified; this fixes which fault is recorded first and how the fields are
    // listed.
    std::string question = text("questionLabel"), details = text("detailsLabel");
    std::string positive = text("buttonLabelPositive"), negative = text("buttonLabelNegative");
    bool close = pFields.Bool("showCloseButton").value_or(false);
    std::string icon = text("iconSprite");
    auto token =
        std::make_shared<PopupModalToken>(name.value_or(PopupName::NONE), pFields.Context().popupResponse,
                                          close, question, details, positive, negative, icon);
    pFields.ApplyPopupTokenFields(*token);
    return pFields.Ok() ? token : nullptr;
}

std::shared_ptr<Mvc::Object> BuildPopupLiteRegToken(F& pFields) {
    using S = LiteRegState;
    auto name = pFields.PopupNameField("popupName", F::REQUIRED);
    // The state is required, but "None" is a valid way to write it, unlike a popup name of NONE.
    // The fallback below fills in only after a fault, when the token is thrown away anyway.
    auto state = pFields.Choice<S>("state",
                                   {{"None", S::None},
                                    {"SignUp", S::SignUp},
                                    {"SignIn", S::SignIn},
                                    {"EmailExists", S::EmailExists},
                                    {"ForgotPassword", S::ForgotPassword},
                                    {"MiniRegPatch", S::MiniRegPatch}},
                                   F::REQUIRED);
    auto token = std::make_shared<PopupLiteRegToken>(
        name.value_or(PopupName::NONE), pFields.Context().popupResponse, state.value_or(S::None));
    pFields.ApplyPopupTokenFields(*token);
    return pFields.Ok() ? token : nullptr;
}

std::shared_ptr<Mvc::Object> BuildAnalyticsToken(F& pFields) {
    auto name = pFields.Text("Name", F::REQUIRED);
    auto parameters = pFields.TextMap("Parameters");
    if (!pFields.Ok()) return nullptr;
    // Without Parameters the constructor that takes only a name is used; an empty object still
    // passes an empty map.
    return parameters ? std::make_shared<AnalyticsToken>(*name, *parameters)
                      : std::make_shared<AnalyticsToken>(*name);
}

// The keys are the texts that "class" accepts. A builder added here is known from the first use of
// the registry, without a Register call.
std::map<std::string, TokenBuilder> FrameClasses() {
    return {{"ViewToken", BuildViewToken},
            {"PopupToken", BuildPopupToken},
            {"PopupModalToken", BuildPopupModalToken},
            {"PopupLiteRegToken", BuildPopupLiteRegToken},
            {"AnalyticsToken", BuildAnalyticsToken}};
}

}  // namespace

}  // namespace Obrin::QELWorld
