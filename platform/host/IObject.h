// IObject: the root of every host object.
//
// Host objects are polymorphic: callers tell their kinds apart by run-time type casts, and
// AcceptVisitor dispatches to the ObjectVisitor visit of the object's kind. The virtual
// operations come in a fixed slot order (objects made by other libraries implement them slot
// by slot): destructor, AcceptVisitor, Id, Label, IsThreadSafe, ExtensionDataByTypeId,
// ExtensionDataChangeKeyByTypeId, ChangeKey, VersionPersistentId, PropertyIds.
//
// Everything except Id and Label has a host default: no visit, not thread safe, no extension
// data, empty change keys and persistent id, no property ids.
#pragma once

#include "platform/host/ExtensionDataContent.h"
#include "platform/host/IdSet.h"
#include "platform/host/IsValueSpecifiedEnum.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class ObjectVisitor;

class IObject
{
public:
    virtual ~IObject() = default;

    // Calls the visit of this object's kind; the plain object has none.
    virtual void AcceptVisitor(ObjectVisitor* visitor);
    // The object's id, unique within its model.
    virtual UTF8String Id() const = 0;
    // The name shown to people; may be empty.
    virtual UTF16String Label() const = 0;
    virtual bool IsThreadSafe() const { return false; }
    // Fills content with the extension data of the given type and answers specified; answers
    // not specified (content untouched) when the object carries no such data.
    virtual IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId,
                                                       ExtensionDataContent& content) const;
    // The change key of one kind of extension data, written only when specified.
    virtual IsValueSpecifiedEnum ExtensionDataChangeKeyByTypeId(const UTF8String& typeId,
                                                                UTF8String& changeKey) const;
    // Changes whenever the object changes; empty when the host does not track changes.
    virtual UTF8String ChangeKey() const { return UTF8String(); }
    // An id that survives saving and loading; empty when there is none.
    virtual UTF8String VersionPersistentId() const { return UTF8String(); }
    // Ids of the property objects attached to the object.
    virtual IdSet PropertyIds() const { return IdSet(); }
};

} // namespace ZYL
