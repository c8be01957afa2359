#!/usr/bin/python3
"""The Dask runner against zyl-jt batch: the same files, converted on a local cluster of three
worker processes, give the same manifest up to timings and memory figures, and a rerun
converts nothing. Exit 77 (skipped) when Python's distributed package is missing.

    dask_runner_test.py ZYL_JT RUNNER WORK_DIR
"""

import json
import os
import shutil
import subprocess
import sys

SKIP = 77


def manifest(path):
    lines = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            record = json.loads(line)
            for timing in ("seconds", "peak_memory"):
                record.pop(timing)
            lines[record["input"]] = record
    return lines


def write_cube(path, offset):
    corners = [(offset + (i & 1), (i >> 1) & 1, (i >> 2) & 1) for i in range(8)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    with open(path, "w") as f:
        for c in corners:
            f.write("v %g %g %g\n" % c)
        for face in faces:
            f.write("f " + " ".join(str(i + 1) for i in face) + "\n")


def main():
    tool, runner, work = sys.argv[1:4]
    try:
        import distributed  # noqa: F401
    except ImportError:
        print("skipped: Python's distributed package is missing (python3-distributed)")
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    src = os.path.join(work, "in")
    os.makedirs(os.path.join(src, "a", "b"))
    for n in range(9):
        write_cube(os.path.join(src, ["", "a", "a/b"][n % 3], f"cube{n}.obj"), n)
    with open(os.path.join(src, "a", "damaged.stl"), "w") as f:
        f.write("solid x\nfacet normal 0 0 1\nouter")
    subprocess.run([tool, "sample", os.path.join(src, "jt")], check=True,
                   stdout=subprocess.DEVNULL)

    batch_out = os.path.join(work, "batch")
    dask_out = os.path.join(work, "dask")
    failures = []
    for to in ("glb", "jt"):
        b = subprocess.run([tool, "batch", src, batch_out + to, "--to", to],
                           stderr=subprocess.PIPE)
        d = subprocess.run([runner, src, dask_out + to, "--to", to, "--workers", "3",
                            "--zyl-jt", tool], stderr=subprocess.PIPE)
        err = d.stderr.decode()
        if b.returncode != 1 or d.returncode != 1:
            failures.append(f"--to {to}: exit {b.returncode} and {d.returncode} (the damaged "
                            f"file fails both)\n{err}")
        mb = manifest(os.path.join(batch_out + to, "manifest.jsonl"))
        md = manifest(os.path.join(dask_out + to, "manifest.jsonl"))
        if mb != md:
            failures.append(f"--to {to}: manifests differ\nbatch: {mb}\ndask:  {md}")
        expected = 10 + (4 if to == "glb" else 0)
        if len(md) != expected:
            failures.append(f"--to {to}: {len(md)} lines, expected {expected}")
        for record in md.values():
            whole = os.path.exists(os.path.join(dask_out + to, record["output"]))
            if whole != (record["status"] == "done"):
                failures.append(f"output presence does not match the status: {record}")
        rerun = subprocess.run([runner, src, dask_out + to, "--to", to, "--workers", "3",
                                "--zyl-jt", tool], stderr=subprocess.PIPE)
        if "0 converted, 0 failed" not in rerun.stderr.decode():
            failures.append(f"--to {to}: the rerun converted again:\n{rerun.stderr.decode()}")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the Dask runner's manifests match zyl-jt batch's")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
