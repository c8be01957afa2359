// JtkConfig: a toolkit configuration read from a text file, and the settings it holds.
//
// File format: one "key = value" per line; '#' outside quotes starts a comment; blank lines are
// ignored; a value may be quoted with "..." or '...' (the quotes are removed); surrounding
// blanks are trimmed. A later line for the same key replaces the earlier value. Lines without
// '=' are reported and skipped. Unknown keys are kept and ignored.
//
// Use, in order: load the file; setActive(1); setExporter hands the exporter over and applies
// the keys it knows; getSettings(1) gives the settings for token lookups. A key whose value is
// non-empty counts as set, whatever the value says.
//
// Keys the exporter honours: JtFileFormat (8.1, 9.5, 10.0, 10.5), structureOption (monolithic,
// perPart, fullShatter), includeBrep and includeGeom (true/false: geometry 10 both, 11 B-rep
// only, 9 tessellation only), autoXtBrep (true/false: B-rep kind 62/61), compressionLevel (a
// number from 0, lossless, to 1: the vertex records' quantisation, see JtkCADExporter).
//
// The configuration is not reference counted: the toolkit owns it until the process ends.
#pragma once

#include "platform/jtk/JtkEntity.h"

#include <string>
#include <vector>

class JtkCADExporter;

class JtkConfigEntry
{
public:
    JtkConfigEntry(const JtkString& key, const JtkString& value) : m_key(key), m_value(value) {}
    const JtkString& getKey() const { return m_key; }
    const JtkString& getValue() const { return m_value; }

private:
    friend class JtkConfig;
    JtkString m_key;
    JtkString m_value;
};

class JtkConfigSettings
{
public:
    // The entry named key, or null.
    const JtkConfigEntry* findEntry(const JtkString& key) const;
    // Whether key is given a non-empty value.
    bool isSet(const JtkString& key) const;
    const std::vector<JtkConfigEntry>& entries() const { return m_entries; }

private:
    friend class JtkConfig;
    std::vector<JtkConfigEntry> m_entries;
};

class JtkConfig : public JtkEntity
{
public:
    TypeID typeID() const override { return kConfig; }

    // Reads the file at path (UTF-8 or UTF-16 text). Returns 1 on success; 0 (reported) when it
    // cannot be read, keeping what was loaded before.
    int load(const JtkString& path);
    // Parses text as the content of a configuration file. Returns 1.
    int parse(const std::string& text);
    // Switches the configuration on (1) or off (0) for setExporter. Returns 1.
    int setActive(int on);
    // Applies the loaded settings to exporter (when active). Returns 1 on success.
    int setExporter(JtkCADExporter* exporter);
    // The settings of section 1 (the file's one section), or null before a successful load.
    JtkConfigSettings* getSettings(int section);

    const JtkString& path() const { return m_path; }
    bool isActive() const { return m_active; }
    JtkCADExporter* exporter() const { return m_exporter; }

private:
    friend class JtkEntityFactory;
    JtkConfig() = default;
    void applyTo(JtkCADExporter& exporter) const;

    JtkString m_path;
    bool m_loaded = false;
    bool m_active = false;
    JtkConfigSettings m_settings;
    JtkCADExporter* m_exporter = nullptr;
};
