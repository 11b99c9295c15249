// The stack of open editing requests: pushing, popping with the hiding of the serving panel,
// finding an item, and bringing a request to the top.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor/navigator_fixture.h"

namespace {

using navtest::EditorNavigator;
using ServiceStack = EditorNavigator;

// The tests push and pop requests with IncrementServiceStack and DecrementServiceStack, then check
// the shared globals servicenumber and service_stack directly. Slot 0 holds the newest request and
// servicenumber is the index of the eldest, -1 when the stack is empty, so a push moves the older
// entries one slot down and a pop moves them back up. Stored entries number their items from 1 and
// hold 0 where a number does not apply, while the search functions are asked with numbers from 0.
// A slot found by searching is the index that SetActiveInputPanel takes to show the panel of that
// request.
ServiceStackEntry Entry(int type, int layer, int defect, int nt, int parameter, int interface, int ifdefect, int meta) {
    return {type, layer, defect, nt, parameter, interface, ifdefect, meta};
}

// A fatal assertion leaves only this helper, so after a refused push the calling test still runs
// on to its own checks.
void PushEntry(const ServiceStackEntry& e) {
    ASSERT_EQ(IncrementServiceStack(e.inputtype, e.layer, e.defect, e.ntgrading, e.parameter, e.interface, e.ifdefect,
                                    e.metastable),
              0);
}

TEST_F(ServiceStack, PoppingTheOnlyEntryClearsItsSlot) {
    PushEntry(Entry(INPUT_LAYER, 2, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(servicenumber, 0);
    DecrementServiceStack();
    EXPECT_EQ(servicenumber, -1);
    // A freed slot gets type 0 and -1 in the other fields, which differs from a pushed entry,
    // where an unused number is 0.
    EXPECT_EQ(service_stack[0], Entry(0, -1, -1, -1, -1, -1, -1, -1));
    DecrementServiceStack();  // an empty stack stays empty
    EXPECT_EQ(servicenumber, -1);
}

TEST_F(ServiceStack, PushesAndPopsKeepTheOrderNewestOnTop) {
    const ServiceStackEntry a = Entry(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0);
    const ServiceStackEntry b = Entry(INPUT_BULKDEFECT, 1, 3, 0, 0, 0, 0, 0);
    const ServiceStackEntry c = Entry(INPUT_NTGRADING, 1, 3, 1, 0, 0, 0, 0);
    PushEntry(a);
    PushEntry(b);
    PushEntry(c);
    // servicenumber is an index and not a count: three entries give 2.
    EXPECT_EQ(servicenumber, 2);
    EXPECT_EQ(service_stack[0], c);
    EXPECT_EQ(service_stack[1], b);
    EXPECT_EQ(service_stack[2], a);
    DecrementServiceStack();
    EXPECT_EQ(service_stack[0], b);
    EXPECT_EQ(service_stack[1], a);
    // After the shift, slot 2 would still hold a second copy of a if the pop did not reset it.
    EXPECT_EQ(service_stack[2], Entry(0, -1, -1, -1, -1, -1, -1, -1));
}

TEST_F(ServiceStack, BringingAnEntryToTheTopMovesOnlyEntriesOfItsType) {
    // From the eldest: interface 3, interface 2, layer 1, interface 1 on top.
    const ServiceStackEntry if3 = Entry(INPUT_INTERFACE, 0, 0, 0, 0, 3, 0, 0);
    const ServiceStackEntry if2 = Entry(INPUT_INTERFACE, 0, 0, 0, 0, 2, 0, 0);
    const ServiceStackEntry layer = Entry(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0);
    const ServiceStackEntry if1 = Entry(INPUT_INTERFACE, 0, 0, 0, 0, 1, 0, 0);
    for (const auto& e : {if3, if2, layer, if1}) PushEntry(e);
    // Before the call the slots hold if1, layer, if2, if3. Asking for slot 3 rotates the interface
    // entries through slots 0, 2 and 3, giving if3, if1, if2 there, while the layer request stays
    // in slot 1. The second argument 0 asks for the panel undimmed.
    EXPECT_EQ(SetActiveInputPanel(3, 0), ifpanelhandle);
    EXPECT_EQ(service_stack[0], if3);
    EXPECT_EQ(service_stack[1], layer);
    EXPECT_EQ(service_stack[2], if1);
    EXPECT_EQ(service_stack[3], if2);
    EXPECT_TRUE(Visible(ifpanelhandle));
    EXPECT_FALSE(Dimmed(ifpanelhandle));
    // The entry stores interface 3 counted from 1; lastinterface counts from 0.
    EXPECT_EQ(lastinterface, 2);  // the interface of the chosen entry is shown
}

TEST_F(ServiceStack, ShowingDimmedLeavesTheOrder) {
    const ServiceStackEntry iface = Entry(INPUT_INTERFACE, 0, 0, 0, 0, 2, 0, 0);
    const ServiceStackEntry layer = Entry(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0);
    PushEntry(iface);
    PushEntry(layer);
    // With 1 as the second argument the panel is shown dimmed and the request stays in slot 1
    // instead of moving to the top.
    EXPECT_EQ(SetActiveInputPanel(1, 1), ifpanelhandle);
    EXPECT_EQ(service_stack[0], layer);
    EXPECT_EQ(service_stack[1], iface);
    EXPECT_TRUE(Visible(ifpanelhandle));
    EXPECT_TRUE(Dimmed(ifpanelhandle));
    // Outside the stack nothing is shown.
    EXPECT_EQ(SetActiveInputPanel(2, 0), 0);
    // -1 is what FindServiceCodes returns for an absent item, so passing such a result on shows no
    // panel and returns 0.
    EXPECT_EQ(SetActiveInputPanel(-1, 0), 0);
}

TEST_F(ServiceStack, FindsTheTopmostOfTwoEqualEntriesAndNamesTheStackWhenAnItemIsAbsent) {
    PushEntry(Entry(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0));
    PushEntry(Entry(INPUT_METADEFECT, 1, 0, 0, 0, 0, 0, 1));
    PushEntry(Entry(INPUT_METADEFECT, 1, 0, 0, 0, 0, 0, 1));  // the two transitions push the same entry
    // Slots 0 and 1 match equally well; the result 0 shows that the newest one is taken.
    EXPECT_EQ(FindServiceCodes(INPUT_METADEFECT, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(FindServiceCodes(INPUT_LAYER, 0, 0, 0, 0, 0, 0, 0), 2);
    EXPECT_TRUE(Messages().empty());

    // Interface 2 counted from 0 appears as 3 in the message. The layer argument 0 stays 0 there,
    // because only the numbers that belong to the request's type are raised by one.
    EXPECT_EQ(FindServiceCodes(INPUT_INTERFACE, 0, 0, 0, 0, 2, 0, 0), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Editor panel not found among the open ones: Inputtypes do not agree: found index = -1\n"
              "actual input stack:  5; 0; 0; 0; 0; 3; 0; 0;\n"
              "to be compared with service stack \n"
              "i = 0;  7; 1; 0; 0; 0; 0; 0; 1;\n"
              "i = 1;  7; 1; 0; 0; 0; 0; 0; 1;\n"
              "i = 2;  1; 1; 0; 0; 0; 0; 0; 0;");
}

TEST_F(ServiceStack, FindsEachKindOfRequestByItsItemNumbers) {
    struct Case {
        const char* name;
        ServiceStackEntry pushed;  // 1-based numbers
        ServiceStackEntry asked;   // 0-based numbers, as the callers pass them
    };
    // The nines stand in fields that the type does not use, so a search comparing them would fail.
    // The metastable defect is asked for through METASTABLE_DEFECT as the defect number with a
    // last argument of 0, yet matches an entry stored with defect 0 and metastable 1.
    const Case cases[] = {
        {"new layer", Entry(INPUT_NEWLAYER, 4, 0, 0, 0, 0, 0, 0), Entry(INPUT_NEWLAYER, 3, 9, 9, 9, 9, 9, 9)},
        {"defect", Entry(INPUT_BULKDEFECT, 2, 5, 0, 0, 0, 0, 0), Entry(INPUT_BULKDEFECT, 1, 4, 9, 9, 9, 9, 9)},
        {"Nt of a defect", Entry(INPUT_NTGRADING, 2, 5, 1, 0, 0, 0, 0), Entry(INPUT_NTGRADING, 1, 4, 0, 9, 9, 9, 9)},
        {"Nt of the metastable defect", Entry(INPUT_NTGRADING, 2, 0, 1, 0, 0, 0, 1),
         Entry(INPUT_NTGRADING, 1, METASTABLE_DEFECT, 0, 9, 9, 9, 0)},
        {"graded parameter", Entry(INPUT_PARAMETER, 3, 0, 0, 13, 0, 0, 0),
         Entry(INPUT_PARAMETER, 2, 9, 9, 12, 9, 9, 9)},
        {"interface defect", Entry(INPUT_IFDEFECT, 0, 0, 0, 0, 2, 3, 0), Entry(INPUT_IFDEFECT, 9, 9, 9, 9, 1, 2, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearServiceStack();
        // The wanted entry lies between two of other types, so the expected slot 1 cannot come
        // from simply taking the top or the bottom.
        PushEntry(Entry(INPUT_LAYER, 7, 0, 0, 0, 0, 0, 0));
        PushEntry(c.pushed);
        PushEntry(Entry(INPUT_INTERFACE, 0, 0, 0, 0, 6, 0, 0));
        const ServiceStackEntry& a = c.asked;
        EXPECT_EQ(FindServiceCodes(a.inputtype, a.layer, a.defect, a.ntgrading, a.parameter, a.interface, a.ifdefect,
                                   a.metastable),
                  1);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ServiceStack, OnStackTestsFindTheEldestEntry) {
    PushEntry(Entry(INPUT_BULKDEFECT, 3, 2, 0, 0, 0, 0, 0));
    // The defect comes first and the layer second, both from 0: (1, 2) means defect 2 of layer 3.
    // The swapped pair on the next line must not match.
    EXPECT_EQ(isDefectOnStack(1, 2), 1);
    EXPECT_EQ(isDefectOnStack(2, 1), 0);
    PushEntry(Entry(INPUT_IFDEFECT, 0, 0, 0, 0, 1, 3, 0));
    PushEntry(Entry(INPUT_LAYER, 3, 0, 0, 0, 0, 0, 0));
    // Two newer requests have moved the defect to slot 2, the eldest place, and it must still be
    // found.
    EXPECT_EQ(isDefectOnStack(1, 2), 1);
    // The interface defect comes before the interface: (2, 0) matches the stored interface 1,
    // defect 3.
    EXPECT_EQ(isInterfaceDefectOnStack(2, 0), 1);
    EXPECT_EQ(isInterfaceDefectOnStack(0, 2), 0);
}

TEST_F(ServiceStack, AFullStackRefusesTheThirtyThirdRequestAndKeepsAllThirtyTwo) {
    for (int k = 0; k < SERVICE_STACK_SIZE; ++k)
        PushEntry(Entry(INPUT_PARAMETER, 1 + k % 7, 0, 0, 1 + k % 18, 0, 0, 0));
    ASSERT_EQ(servicenumber, 31);
    // A full copy of the stack lets the later comparisons catch a refused push that shifted or
    // overwrote even one entry.
    const auto before = service_stack;
    EXPECT_EQ(IncrementServiceStack(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(servicenumber, 31);
    EXPECT_EQ(service_stack, before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Editor window not opened: The editor holds the maximum of 32 open requests; close one before opening "
              "another.");
    // Every further push is refused the same way.
    EXPECT_EQ(IncrementServiceStack(INPUT_LAYER, 2, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(service_stack, before);
}

// The two layer types share one panel but are not treated alike: it stays when a layer request
// remains under a popped new layer, and goes when only a new layer remains under a popped layer.
// Likewise, a remaining Nt grading does not keep the panel of a popped graded parameter.
TEST_F(ServiceStack, PoppingHidesTheServingPanelOnlyWhenNoRequestOfItsTypeIsLeft) {
    struct Case {
        const char* name;
        ServiceStackEntry below, top;
        int* panel;
        bool shownAfter;
    };
    const Case cases[] = {
        {"layer over layer", Entry(INPUT_LAYER, 2, 0, 0, 0, 0, 0, 0), Entry(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0),
         &layerdefpanelhandle, true},
        {"new layer over layer", Entry(INPUT_LAYER, 2, 0, 0, 0, 0, 0, 0), Entry(INPUT_NEWLAYER, 3, 0, 0, 0, 0, 0, 0),
         &layerdefpanelhandle, true},
        {"layer over new layer", Entry(INPUT_NEWLAYER, 3, 0, 0, 0, 0, 0, 0), Entry(INPUT_LAYER, 1, 0, 0, 0, 0, 0, 0),
         &layerdefpanelhandle, false},
        {"graded parameter over Nt grading", Entry(INPUT_NTGRADING, 1, 1, 1, 0, 0, 0, 0),
         Entry(INPUT_PARAMETER, 1, 0, 0, 2, 0, 0, 0), &gradingpanelhandle, false},
        {"interface defect over interface defect", Entry(INPUT_IFDEFECT, 0, 0, 0, 0, 1, 1, 0),
         Entry(INPUT_IFDEFECT, 0, 0, 0, 0, 1, 2, 0), &defectdef2panelhandle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearServiceStack();
        PushEntry(c.below);
        PushEntry(c.top);
        // The panel is put on display first, so that finding it hidden afterwards can only be the
        // work of the pop.
        ASSERT_EQ(ui::DisplayPanel(*c.panel), ui::UI_OK);
        DecrementServiceStack();
        EXPECT_EQ(Visible(*c.panel), c.shownAfter);
        EXPECT_EQ(service_stack[0], c.below);
    }
}

}  // namespace
