// Batch: converting a whole folder of files, each in a child process of its own.
//
// The inputs are every file under the input folder that the tool can convert to the target
// format (mesh and scene files to JT; JT files to the mesh formats; mesh files to the mesh
// formats by way of JT), taken in the order of their relative paths. Outputs mirror the input
// tree: "a/b.obj" becomes "a/b.jt"; where two inputs would give the same output ("a/b.obj",
// "a/b.stl"), each keeps its own extension before the new one ("a/b.obj.jt", "a/b.stl.jt").
//
// Each file is converted by `zyl-jt batch --one` in a process group of its own, under a memory
// limit (its address space) and a time limit (the whole group is killed when it runs out), so
// that a damaged file can neither take the batch down nor hold it up. The child writes into a
// private folder beside the output and renames its files into place only when the conversion
// succeeded, so an output that exists is whole.
//
// The manifest (manifest.jsonl in the output folder; manifest.shard-K-of-N.jsonl for a shard,
// so that shards sharing an output folder never write the same file) gets one JSON line per
// file as the file finishes: input, output, status ("done" or "failed"), error, seconds,
// peak_memory (bytes), triangles (placed, finest level), parts. A rerun reads it back: files
// done whose output still exists are skipped, failed ones too unless retrying them is asked
// for. At the end the manifest is rewritten with one line per input, in input order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zyljt
{

struct BatchOptions
{
    std::string inDir;
    std::string outDir;
    std::string to;    // "jt", "glb", "gltf", "obj", "stl", "ply", "step"
    unsigned jobs = 0; // at most this many files at a time; 0: one per core
    bool retryFailed = false;
    unsigned shardIndex = 0; // 0-based: this run takes the files whose hash is this modulo count
    unsigned shardCount = 1;
    double timeoutSeconds = 600; // per file
    uint64_t maxMemoryBytes = 0; // per file; 0: a quarter of physical memory
    bool thumbnails = false;     // a small picture (OUTPUT.png) beside each output
};

struct BatchItem
{
    std::string input;  // relative to the input folder, '/'-separated
    std::string output; // relative to the output folder
};

struct BatchRecord
{
    std::string input;
    std::string output;
    std::string status; // "done" or "failed"
    std::string error;
    double seconds = 0;
    uint64_t peakMemory = 0;
    uint64_t triangles = 0;
    uint64_t parts = 0;
};

// The target formats, as given to --to.
bool IsBatchTarget(const std::string& to);

// Every file of the shard under options.inDir that converts to options.to, in order of its
// relative path, with its output. The output folder is left out when it lies inside the input
// folder. Returns false with a reason when the input folder cannot be listed.
bool ListBatchItems(const BatchOptions& options, std::vector<BatchItem>& items, std::string& error);

// The shard a relative path belongs to: FNV-1a (64-bit) of its bytes, modulo count.
unsigned ShardOf(const std::string& relative, unsigned count);

// The manifest's file name for these options.
std::string ManifestPath(const BatchOptions& options);

// One manifest line (no newline), and back. Reading takes only what a manifest line holds and
// answers false for anything else (a line cut short by a kill, say).
std::string RecordToJson(const BatchRecord& record);
bool RecordFromJson(const std::string& line, BatchRecord& record);

// The manifest at path, the last line of each input winning; lines that do not parse are
// skipped. Empty when there is no manifest.
std::map<std::string, BatchRecord> ReadManifest(const std::string& path);

// The default per-file memory limit: a quarter of physical memory (at least 1 GiB).
uint64_t DefaultBatchMemoryLimit();

// The whole batch: lists, skips what the manifest says is settled, converts the rest with up to
// options.jobs children, appends each record as it comes, rewrites the manifest at the end and
// prints a summary. Returns the exit status: 0 when every file of the list is done, 1 when some
// failed (or the manifest could not be written).
int ConvertBatch(const BatchOptions& options, const std::string& toolPath);

// The items of the batch with whether each still needs converting, as RunBatch decides it:
// done (with its output still there) or failed without retryFailed is settled.
bool PlanBatch(const BatchOptions& options, std::vector<BatchItem>& items,
               std::vector<bool>& pending, std::string& error);

// Prints the plan as one JSON line per item: {"input", "output", "pending"}. For schedulers
// that run the items themselves with ConvertBatchItem (`zyl-jt batch --one`).
int ListBatch(const BatchOptions& options);

// In the child: converts the one file item under its memory limit and prints its record as one
// JSON line on standard output. Returns 0 when done, 1 when failed.
int ConvertBatchItem(const BatchOptions& options, const BatchItem& item);

} // namespace zyljt
