/*
 * Checks the in-memory annotation callouts, their elements and breps: which visit each one
 * triggers, which ids it lists, and how a callout without an annotation plane is reported. The Add
 * and Set calls can be chained, so a test builds an object in one expression and then queries it.
 * A status forced through HostSwitchboard is shared state, so the test that forces one calls
 * ResetHostStandIn at its start and end.
 */
#include "platform/host/HostStandInTesting.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/ObjectVisitor.h"
#include "platform/host/memory/MemoryModel.h"

#include <gtest/gtest.h>

#include <string>

namespace ZYL
{
namespace
{

class KindVisitor : public ObjectVisitor
{
public:
    std::string visited;
    const void* object = nullptr;

    void VisitAnnotationCallout(IAnnotationCallout* o) override { Record("callout", o); }
    void VisitAnnotationCalloutElement(IAnnotationCalloutElement* o) override
    {
        Record("element", o);
    }
    void VisitBrep(IBrep* o) override { Record("brep", o); }

private:
    void Record(const char* kind, const void* o)
    {
        // Assignment keeps the last visit only, so a second visit would replace the first instead
        // of being added to it.
        visited = kind;
        object = o;
    }
};

TEST(AnnotationCalloutTest, CalloutsElementsAndBodiesVisitTheirOwnKind)
{
    MemoryModel model;
    MemoryAnnotationCallout& callout = model.AddCallout("callout");
    MemoryAnnotationCalloutElement& element = model.AddCalloutElement("element");
    MemoryBrep& body = model.AddBrep("body");
    struct Case
    {
        IObject* object;
        // Holds the address after conversion to the interface, since that is the pointer the
        // visitor receives and void pointers are compared without base adjustment.
        const void* asInterface;
        const char* visit;
    };
    const Case cases[] = {
        {&callout, static_cast<IAnnotationCallout*>(&callout), "callout"},
        {&element, static_cast<IAnnotationCalloutElement*>(&element), "element"},
        {&body, static_cast<IBrep*>(&body), "brep"},
    };
    for (const Case& c : cases)
    {
        KindVisitor visitor;
        c.object->AcceptVisitor(&visitor);
        EXPECT_EQ(visitor.visited, c.visit);
        EXPECT_EQ(visitor.object, c.asInterface);
        c.object->AcceptVisitor(nullptr); // no visitor: nothing happens
    }
}

TEST(AnnotationCalloutTest, CalloutListsChildrenAndItsPlaneOnlyWhenGiven)
{
    testing::ResetHostStandIn();
    MemoryModel model;
    MemoryAnnotationCallout& callout =
        model.AddCallout("c").AddChild("e1").AddChild("e2").SetVisibility(false);
    ASSERT_EQ(callout.ChildCount(), 2u);
    EXPECT_EQ(callout.ChildIdAt(1).Id(), UTF8String("e2"));
    // Index 2 is one past the two children and gives an empty id instead of an error.
    EXPECT_TRUE(callout.ChildIdAt(2).IsEmpty());
    EXPECT_FALSE(callout.IsVisible());

    UTF8String plane("untouched");
    // Without a plane the output keeps its old text, so a caller has to look at the status before
    // using it.
    EXPECT_EQ(callout.AnnotationPlaneId(plane), eValueNotSpecified);
    EXPECT_EQ(plane, UTF8String("untouched"));
    callout.SetAnnotationPlaneId("plane");
    EXPECT_EQ(callout.AnnotationPlaneId(plane), eValueSpecified);
    EXPECT_EQ(plane, UTF8String("plane"));

    // The forced status 2 is handed back unchanged for the callout with the id "c", and the plane
    // id set above is not written to the output.
    HostSwitchboard::Force("IAnnotationCallout::AnnotationPlaneId", 2, "c");
    plane = "untouched";
    EXPECT_EQ(callout.AnnotationPlaneId(plane), 2);
    EXPECT_EQ(plane, UTF8String("untouched"));
    testing::ResetHostStandIn();
}

TEST(AnnotationCalloutTest, ElementListsChildrenAndStyles)
{
    MemoryModel model;
    MemoryAnnotationCalloutElement& element =
        model.AddCalloutElement("e").AddChild("mesh").AddChild("curve").AddStyle("red").AddStyle(
            "dashed");
    EXPECT_EQ(element.ChildCount(), 2u);
    EXPECT_EQ(element.ChildIdAt(0).Id(), UTF8String("mesh"));
    // The id made by Create is that of the element passed in, not that of one of its children.
    EXPECT_EQ(AnnotationCalloutElementChildId::Create(&element).Id(), UTF8String("e"));
    EXPECT_EQ(element.StyleIds(), MakeIdSet({"red", "dashed"}));
    // FindAs gives the object itself under its interface type, so its address matches the
    // reference returned when it was added.
    EXPECT_EQ(model.FindAs<IAnnotationCalloutElement>("e"), &element);
}

} // namespace
} // namespace ZYL
