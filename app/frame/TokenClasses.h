#pragma once
// Notification bodies written as text, for scripts and other tools: true/false, a number, a text,
// a list of whole numbers, or an object that names a token class and sets its fields by the
// names the class gives them:
//   {"class":"ViewToken","viewName":"Home"}
//   {"class":"PopupModalToken","popupName":"PopupModal","questionLabel":"Sure?","buttonLabelPositive":"YES"}
// A field that holds a body (RequestBody, Body) takes any of these again. The frame's own token
// classes are always known; a higher library adds the classes it owns through its
// AppLibrary::registerTokenClasses. An unknown class, a field the class does not have, a missing
// required field or a value of the wrong type is an error that names the class and the field.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/PopupToken.h"
#include "mvc/Body.h"

namespace Engine {
class GameObject;
}

namespace Obrin::QELWorld {

// What the caller adds to the tokens it builds.
struct TokenContext {
    // Given to every popup token as its answer callback.
    PopupToken::OnResponse popupResponse;
    // Turns a node path into a node. Without one, a node field is only checked to be a text
    // (a script is checked before its nodes exist).
    std::function<Engine::GameObject*(const std::string&)> findNode;
};

// The fields of one token object, as a builder reads them. Each read names a field of the class:
// a field that is present with a value of another type becomes the error, and once the builder
// is done every field it never asked for is reported as unknown, so a builder reads all of its
// fields before it looks at Ok().
class TokenFields {
public:
    enum Presence { OPTIONAL, REQUIRED };

    std::optional<std::string> Text(std::string_view pName, Presence pPresence = OPTIONAL);
    std::optional<bool> Bool(std::string_view pName, Presence pPresence = OPTIONAL);
    std::optional<double> Number(std::string_view pName, Presence pPresence = OPTIONAL);
    std::optional<std::vector<std::string>> Texts(std::string_view pName, Presence pPresence = OPTIONAL);
    std::optional<std::map<std::string, std::string>> TextMap(std::string_view pName,
                                                              Presence pPresence = OPTIONAL);
    // A nested body, in any form this file describes.
    std::optional<Mvc::Body> Body(std::string_view pName, Presence pPresence = OPTIONAL);
    // A node path, found through the context; nullptr when absent or not looked up.
    Engine::GameObject* Node(std::string_view pName);
    // A text that must be one of the named values.
    template <class E>
    std::optional<E> Choice(std::string_view pName, const std::vector<std::pair<std::string, E>>& pChoices,
                            Presence pPresence = OPTIONAL) {
        std::optional<std::string> text = Text(pName, pPresence);
        return text ? Choose(pName, *text, pChoices) : std::nullopt;
    }
    // The value named pText (one element of a list field pName, say); an error when none is.
    template <class E>
    std::optional<E> Choose(std::string_view pName, const std::string& pText,
                            const std::vector<std::pair<std::string, E>>& pChoices) {
        for (const auto& [name, value] : pChoices)
            if (name == pText) return value;
        std::vector<std::string> names;
        for (const auto& choice : pChoices) names.push_back(choice.first);
        FailChoice(pName, pText, names);
        return std::nullopt;
    }

    std::optional<PopupName> PopupNameField(std::string_view pName, Presence pPresence = OPTIONAL);
    std::optional<ViewName> ViewNameField(std::string_view pName, Presence pPresence = OPTIONAL);

    // The fields every popup token has, after its popup name: loadOption, delayBeforeInstantiation,
    // AllowDismissOutside, RequestBody, ParentRectTransform.
    void ApplyPopupTokenFields(PopupToken& pToken);

    const TokenContext& Context() const { return _context; }
    const std::string& ClassName() const { return _className; }
    void Fail(const std::string& pMessage);
    bool Ok() const { return _error.empty(); }

private:
    friend struct TokenFieldsReader;  // the reading side, beside the JSON, in the .cpp
    struct Source;
    TokenFields(const Source& pSource, std::string pClassName, const TokenContext& pContext);
    void FailChoice(std::string_view pName, const std::string& pValue,
                    const std::vector<std::string>& pChoices);

    const Source& _source;
    std::string _className;
    const TokenContext& _context;
    std::vector<std::string> _known;
    std::string _error;
};

using TokenBuilder = std::function<std::shared_ptr<Mvc::Object>(TokenFields&)>;

class TokenClasses {
public:
    // Adds a class, or replaces the builder of one already known.
    static void Register(const std::string& pClassName, TokenBuilder pBuilder);
    static bool Has(const std::string& pClassName);
    static std::vector<std::string> Names();
    // A body from its text form. False with a message naming the class, the field or the value.
    static bool BodyFromText(const std::string& pText, const TokenContext& pContext, Mvc::Body* pBody,
                             std::string* pError);
};

}  // namespace Obrin::QELWorld
