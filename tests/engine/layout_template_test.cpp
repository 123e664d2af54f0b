/*
 * Builds object trees from JSON templates written to a temporary data folder and checks what comes
 * out. Instantiating a template creates the nodes, configures their components from the JSON,
 * binds fields to nodes by path and then wakes the components. Small components made for these
 * tests are registered by name so that the templates can refer to them. The failure cases check
 * that the message names the cause and that no half-built tree stays in the World. The last test
 * reads JSON properties on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <unistd.h>

#include "engine/core/Props.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"

using namespace Engine;

namespace {

// Serves as a configurable component and as the target of typed field bindings.
class Marker : public Component {
public:
    // Returning false fails the whole build, and the text in pError becomes part of the template's
    // error message.
    bool Configure(const Props& pProps, std::string* pError) override {
        value = pProps.Int("value", 0);
        if (value < 0) {
            *pError = "value must not be negative";
            return false;
        }
        return true;
    }
    int value = 0;
};

// The names passed to Bind are the keys used under "fields" in the JSON. The type of the weak
// handle decides what is bound: the node itself, or a component of that kind on it.
class Screen : public Component {
public:
    void DeclareFields(FieldBinder& pBinder) override {
        pBinder.Bind("_button", _button);
        pBinder.Bind("_marker", _marker);
    }
    Weak<GameObject> _button;
    Weak<Marker> _marker;
    bool awoken = false;

protected:
    void Awake() override { awoken = _button && _marker; }  // fields are bound before Awake
};

// A component with list fields: nodes and markers, in template order.
class Row : public Component {
public:
    // BindList accepts a list of paths or a single one, while Bind accepts a single path and
    // refuses a list.
    void DeclareFields(FieldBinder& pBinder) override {
        pBinder.BindList("_slots", _slots);
        pBinder.BindList("_markers", _markers);
        pBinder.Bind("_first", _first);
    }
    std::vector<Weak<GameObject>> _slots;
    std::vector<Weak<Marker>> _markers;
    Weak<GameObject> _first;
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        _dir = std::filesystem::temp_directory_path() / ("qel_tpl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir / "UI");
        Resources::SetDataFolder(_dir.string());
        // Tests reuse template names, so a template cached from an earlier folder must not answer
        // for a new file.
        Template::ClearCache();
        ComponentRegistry::Instance().Register<Marker>("Marker");
        ComponentRegistry::Instance().Register<Screen>("Screen");
        ComponentRegistry::Instance().Register<Row>("Row");
        World::Instance().Reset();
    }
    void TearDown() override {
        // The World is emptied before the folder goes, so no built object outlives the files it
        // came from.
        World::Instance().Reset();
        std::filesystem::remove_all(_dir);
    }
    void Write(const std::string& pName, const std::string& pText) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a test instantiates the template.
        std::ofstream(_dir / "UI" / (pName + ".json")) << pText;
    }
    std::filesystem::path _dir;
};

TEST_F(TemplateTest, BuildsTreeBindsFieldsBeforeAwakeAndExpandsNestedTemplates) {
    // This template is pulled into the next one under the name Ok, which replaces its own name
    // Button in the path Panel/Ok.
    Write("Button", R"({"name":"Button","rect":{"size":[300,120]},"components":[{"type":"Marker","value":7}]})");
    Write("Screen", R"({"name":"Screen","rect":{"stretch":true},
        "components":[{"type":"Screen","fields":{"_button":"Panel/Ok","_marker":"Panel/Ok"}}],
        "children":[{"name":"Panel","children":[{"template":"UI/Button","name":"Ok","rect":{"pos":[0,-200]}}]}]})");
    std::string error;
    GameObject* screen = Template::Instantiate("UI/Screen", nullptr, &error);
    ASSERT_NE(screen, nullptr) << error;
    auto* component = screen->GetComponent<Screen>();
    ASSERT_NE(component, nullptr);
    // True only if both fields were already bound when Awake ran.
    EXPECT_TRUE(component->awoken);
    EXPECT_EQ(component->_marker->value, 7);
    GameObject* ok = screen->Find("Panel/Ok");
    ASSERT_NE(ok, nullptr);
    // The rects are merged: the size comes from the nested template, the position from the place
    // that uses it.
    EXPECT_EQ(ok->rect().sizeDelta, Vec2(300, 120));
    EXPECT_EQ(ok->rect().anchoredPosition, Vec3(0, -200, 0));
}

// One failing input and a piece of the message it must produce; the list field test shares it.
struct BadTemplate {
    const char* text;
    const char* expectInError;
};

TEST_F(TemplateTest, LoadErrorsNameWhatIsWrong) {
    const BadTemplate cases[] = {
        {R"({"name":"S","components":[{"type":"Nope"}]})", "unknown component type 'Nope'"},
        {R"({"name":"S","components":[{"type":"Screen","fields":{"_button":"Missing"}}]})", "no node at path 'Missing'"},
        {R"({"name":"S","components":[{"type":"Screen","fields":{"_marker":"."}}]})", "no component of the expected kind"},
        {R"({"name":"S","components":[{"type":"Screen","fields":{"_other":"."}}]})", "unknown field(s) _other"},
        {R"({"name":"S","components":[{"type":"Marker","value":-1}]})", "value must not be negative"},
        {R"({"name":"S","children":[{"template":"UI/Absent"}]})", "UI/Absent"},
        {R"({"name":"S",)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // Each round writes other text under the same name UI/Bad, so without this the first
        // version could be served again.
        Template::ClearCache();
        Write("Bad", c.text);
        std::string error;
        EXPECT_EQ(Template::Instantiate("UI/Bad", nullptr, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << "error was: " << error;
        EXPECT_NE(error.find("UI/Bad"), std::string::npos) << "the error names the template: " << error;
    }
    // Checked after all the cases, so one leftover root from any of them fails here.
    EXPECT_TRUE(World::Instance().Roots().empty()) << "a failed build leaves nothing behind";
}

TEST_F(TemplateTest, ListFieldsBindEveryPathInOrder) {
    Write("Row", R"({"name":"Row","components":[{"type":"Row","fields":{
        "_slots":["C", "A", "B/Deep"], "_markers":["A", "C"], "_first":"A"}}],
        "children":[{"name":"A","components":[{"type":"Marker","value":1}]},
                    {"name":"B","children":[{"name":"Deep"}]},
                    {"name":"C","components":[{"type":"Marker","value":3}]}]})");
    std::string error;
    GameObject* row = Template::Instantiate("UI/Row", nullptr, &error);
    ASSERT_NE(row, nullptr) << error;
    auto* component = row->GetComponent<Row>();
    ASSERT_EQ(component->_slots.size(), 3u);
    // The list follows the order of the paths in "fields", C then A then B/Deep, and not the order
    // of the children, which is A, B, C.
    EXPECT_EQ(component->_slots[0].Get(), row->Find("C"));
    EXPECT_EQ(component->_slots[1].Get(), row->Find("A"));
    EXPECT_EQ(component->_slots[2].Get(), row->Find("B/Deep"));
    ASSERT_EQ(component->_markers.size(), 2u);
    EXPECT_EQ(component->_markers[0]->value, 1);
    EXPECT_EQ(component->_markers[1]->value, 3);
    EXPECT_EQ(component->_first.Get(), row->Find("A"));

    // A single path fills a list of one; an empty list is a list of none.
    Write("One", R"({"name":"One","components":[{"type":"Row","fields":{"_slots":".","_markers":[]}}]})");
    GameObject* one = Template::Instantiate("UI/One", nullptr, &error);
    ASSERT_NE(one, nullptr) << error;
    ASSERT_EQ(one->GetComponent<Row>()->_slots.size(), 1u);
    // The path "." stands for the node that carries the component.
    EXPECT_EQ(one->GetComponent<Row>()->_slots[0].Get(), one);
    EXPECT_TRUE(one->GetComponent<Row>()->_markers.empty());
}

TEST_F(TemplateTest, ListFieldErrorsNameTheFieldAndTheIndex) {
    // A has a Marker and B has none, so a path to B resolves but fails for a list of markers.
    const char* children = R"("children":[{"name":"A","components":[{"type":"Marker"}]},{"name":"B"}])";
    const BadTemplate cases[] = {
        {R"("_slots":["A", "Missing"])", "field '_slots' of UI/Bad/S [Row], index 1: no node at path 'Missing'"},
        {R"("_markers":["A", "B"])", "index 1: node 'B' has no component of the expected kind"},
        {R"("_slots":["A", 7])", "field '_slots', index 1: must name a node path"},
        {R"("_slots":{"a":"A"})", "field '_slots' must name a node path or a list of them"},
        {R"("_first":["A"])", "field '_first' of UI/Bad/S [Row] takes one node path, not a list"},
        {R"("_others":["A"])", "unknown field(s) _others"},
    };
    for (const auto& c : cases) {
        Template::ClearCache();
        // Each case supplies just the contents of "fields"; the rest of the template around it
        // stays the same. The root is named S, hence UI/Bad/S [Row] in the messages.
        Write("Bad", std::string(R"({"name":"S","components":[{"type":"Row","fields":{)") + c.text + "}}]," +
                         children + "}");
        std::string error;
        EXPECT_EQ(Template::Instantiate("UI/Bad", nullptr, &error), nullptr) << c.text;
        // The index counts from zero: in the list A, Missing the bad path is index 1.
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << "error was: " << error;
    }
    EXPECT_TRUE(World::Instance().Roots().empty());
}

TEST(PropsTest, ReadsWithDefaultsForMissingOrWrongKinds) {
    auto props = Props::Parse(R"({"n":2.5,"s":"x","b":true,"c":"#ff000080","v":[1,2],"bad":"nope"})");
    ASSERT_TRUE(props);
    EXPECT_EQ(props->Number("n"), 2.5);
    // The key exists but holds a string, so the default is returned as if it were missing.
    EXPECT_EQ(props->Number("s", 9), 9);
    EXPECT_EQ(props->String("missing", "d"), "d");
    EXPECT_TRUE(props->Bool("b"));
    // The last two hex digits are the alpha: 80 is 128, so about 0.502 on a scale of 0 to 1.
    EXPECT_NEAR(props->GetColor("c").a, 128 / 255.0f, 1e-6);
    // Text that is not a colour also gives the default.
    EXPECT_EQ(props->GetColor("bad", Color(0, 1, 0)), Color(0, 1, 0));
    EXPECT_EQ(props->GetVec2("v"), Vec2(1, 2));
}

}  // namespace
