/*
 * Builds node trees from JSON templates and checks that settings, colours and references between
 * nodes arrive in the components, or that loading fails with a useful message. The fixture
 * registers the UI component types and clears the template cache before each test, because a
 * template can name only types the registry knows. Build then parses the text and instantiates it,
 * and the tests inspect either the returned root or the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Resources.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

class UiTemplateTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        // The base clean-up comes first; the cache is cleared so that no template from an earlier
        // test can be reused.
        UiFixture::SetUp();
        RegisterUiComponents(ComponentRegistry::Instance());
        Template::ClearCache();
    }
    // Returns nullptr when either the parsing or the instantiation fails. Both steps write to the
    // same pError, so the caller sees one message whichever step stopped.
    GameObject* Build(const std::string& pJson, std::string* pError) {
        auto props = Props::Parse(pJson, pError);
        if (!props) return nullptr;
        return Template::InstantiateProps(*props, nullptr, "test", pError);
    }
};

// Checks only that each name is known to the registry, not that the component can be built. These
// are the strings a template writes as "type".
TEST_F(UiTemplateTest, EveryUiTypeIsRegistered) {
    for (const char* type : {"Canvas", "CanvasGroup", "Image", "Text", "Button", "Toggle", "ToggleGroup", "Slider",
                             "InputField", "Dropdown", "ScrollRect", "RectMask", "Mask", "InvertMask",
                             "VerticalLayoutGroup", "HorizontalLayoutGroup", "LayoutElement", "ContentSizeFitter"})
        EXPECT_TRUE(ComponentRegistry::Instance().Has(type)) << type;
}

TEST_F(UiTemplateTest, SettingsAndBoundFieldsComeFromTheTemplate) {
    std::string error;
    // Under "Email" the components are listed before the children, yet "fields" refers to those
    // children by path, so binding has to happen once the children exist.
    GameObject* popup = Build(R"({
      "name": "Popup", "rect": {"stretch": true},
      "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [
        {"name": "Ok", "rect": {"size": [400, 120]},
         "components": [
           {"type": "Image", "sprite": "common/button", "imageType": "Sliced", "color": "#FF800080"},
           {"type": "Button", "pressedColor": "#808080FF"}],
         "children": [{"name": "Label", "rect": {"stretch": true},
                       "components": [{"type": "Text", "text": "OK", "fontSize": 60, "alignment": "Left", "bold": true}]}]},
        {"name": "Email", "rect": {"pos": [0, -200], "size": [600, 100]},
         "components": [{"type": "Image"},
                        {"type": "InputField", "contentType": "EmailAddress", "characterLimit": 40,
                         "fields": {"textComponent": "Text", "placeholder": "Hint"}}],
         "children": [{"name": "Text", "components": [{"type": "Text"}]},
                      {"name": "Hint", "components": [{"type": "Text", "text": "e-mail"}]}]},
        {"name": "List", "components": [{"type": "VerticalLayoutGroup", "padding": [1, 2, 3, 4], "spacing": 8,
                                         "childAlignment": "MiddleCenter", "childControlHeight": false}]}
      ]})",
                              &error);
    // Stops the test here on failure, since the lines below dereference popup.
    ASSERT_NE(popup, nullptr) << error;
    EXPECT_EQ(popup->GetComponent<Canvas>()->sortingOrder(), 5);
    auto* image = popup->Find("Ok")->GetComponent<Image>();
    EXPECT_EQ(image->sprite(), "common/button");
    EXPECT_EQ(image->type(), Image::Type::Sliced);
    // The colour text is red, green, blue, alpha in hex pairs: in "#FF800080" green and alpha are
    // both 80, which is 128 of 255.
    EXPECT_NEAR(image->color().g, 128 / 255.0f, 1e-3);
    EXPECT_NEAR(image->color().a, 128 / 255.0f, 1e-3);
    // The template names no target graphic for the button, so it must fall back to the Image on
    // its own node.
    EXPECT_EQ(popup->Find("Ok")->GetComponent<Button>()->targetGraphic(), image);
    auto* label = popup->Find("Ok/Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "OK");
    EXPECT_EQ(label->alignment(), Text::Align::Left);
    EXPECT_TRUE(label->bold());
    auto* field = popup->Find("Email")->GetComponent<InputField>();
    EXPECT_EQ(field->contentType(), InputField::ContentType::EmailAddress);
    EXPECT_EQ(field->characterLimit(), 40);
    // Paths in "fields" start at the node that owns the component, so "Text" means "Email/Text".
    // The field's type decides what is bound: a Text component here, the node itself for the
    // placeholder.
    EXPECT_EQ(field->textComponent(), popup->Find("Email/Text")->GetComponent<Text>());
    EXPECT_EQ(field->placeholder(), popup->Find("Email/Hint"));
    auto* list = popup->Find("List")->GetComponent<VerticalLayoutGroup>();
    // The four padding numbers are in the order left, right, top, bottom, so 2 is the right one
    // and 4 the bottom one.
    EXPECT_EQ(list->paddingRight, 2);
    EXPECT_EQ(list->paddingBottom, 4);
    EXPECT_EQ(list->childAlignment, LayoutGroup::Alignment::MiddleCenter);
    EXPECT_FALSE(list->childControlHeight);
}

TEST_F(UiTemplateTest, BadSettingsAreLoadErrorsThatNameTheNodeAndTheKey) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // Each entry is one component with a single fault and a piece of the message it must cause.
    // The other settings in it are valid, such as "Filled" or the path "." for the node itself, so
    // the error can come only from the faulty key.
    const Case cases[] = {
        {R"({"type": "Image", "color": "#12345"})", "'color': malformed colour '#12345'"},
        {R"({"type": "Image", "imageType": "Filled", "fillMethod": "Spiral"})", "'fillMethod': unknown value 'Spiral'"},
        {R"({"type": "Text", "alignment": "Middle"})", "'alignment': unknown value 'Middle'"},
        {R"({"type": "InputField", "contentType": "Phone"})", "'contentType': unknown value 'Phone'"},
        {R"({"type": "Button", "transition": "Fade"})", "'transition': unknown value 'Fade'"},
        {R"({"type": "InputField", "fields": {"textComponent": "Missing"}})", "no node at path 'Missing'"},
        {R"({"type": "Slider", "fields": {"fillRect": "."}, "direction": "Sideways"})", "'direction'"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The component is wrapped in a node called "Node", the name looked for in the error
        // below. A failed load must return no object.
        GameObject* built = Build(std::string(R"({"name": "Node", "components": [)") + c.component + "]}", &error);
        EXPECT_EQ(built, nullptr) << c.component;
        EXPECT_NE(error.find("Node"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
