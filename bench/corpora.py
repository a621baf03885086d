"""Benchmark corpora: three trees of files and the archives every tool reads.

Each corpus is made once under the bench folder and reused while its recipe stays the same
(a stamp file records the recipe's version):
  tree   ~30,000 real files copied from /usr/include, /usr/share/doc, /usr/lib/x86_64-linux-gnu
         (and /usr/share when those hold fewer), each at most 8 MiB
  large  a few large files, ~370 MB: generated text logs, the biggest shared library on the
         machine, pseudo-random data
  tiny   100,000 tiny files in 100 folders
  mixed  /usr/include and /usr/share/doc as `cp -r` copies them (symbolic links kept as links),
         one folder hard-linked again as `cp -al` makes a snapshot, and a few large files
         (a log, a library, half-random data): a disk as it really is
Every corpus is zipped once with Info-ZIP `zip -6` (the common input of every reader); `tiny`
is also put in a tar archive, because `tar` extracting it is the yardstick for creating files.
"""

from __future__ import annotations

import os
import random
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

RECIPE_VERSION = "1"

TREE_ROOTS = ["/usr/include", "/usr/share/doc", "/usr/lib/x86_64-linux-gnu", "/usr/share"]
TREE_FILES = 30_000
TREE_FILE_CAP = 8 << 20
TINY_FILES = 100_000
TINY_FOLDERS = 100
MiB = 1 << 20


@dataclass(frozen=True)
class Corpus:
    name: str
    files: Path  # the tree that was zipped
    zip: Path  # Info-ZIP zip -6 of that tree
    tar: Path | None  # a tar of the same tree, where a measurement needs one


def _walk_sorted(root: str):
    """Regular files below root, in a stable order, without following links."""
    for folder, subfolders, names in os.walk(root):
        subfolders.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            yield path


def make_tree(target: Path) -> None:
    copied = 0
    seen: set[str] = set()
    for root in TREE_ROOTS:
        for path in _walk_sorted(root):
            if copied >= TREE_FILES:
                return
            if path in seen:
                continue
            seen.add(path)
            try:
                if os.path.getsize(path) > TREE_FILE_CAP or not os.access(path, os.R_OK):
                    continue
                destination = target / path.lstrip("/")
                destination.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(path, destination)
                copied += 1
            except OSError:
                continue


def _write_log(path: Path, size: int, seed: int) -> None:
    rng = random.Random(seed)
    hosts = [f"node{n:02d}" for n in range(24)]
    services = ["sshd", "kernel", "cron", "nginx", "postgres", "systemd", "dockerd", "backup"]
    words = ("accepted connection closed session opened for user root from port timeout "
             "retrying request served bytes cache miss hit upstream status ok error warning "
             "checkpoint complete vacuum started finished queue depth latency ms").split()
    written = 0
    with open(path, "w") as out:
        second = 1_700_000_000
        while written < size:
            lines = []
            for _ in range(2000):
                second += rng.randint(0, 3)
                message = " ".join(rng.choices(words, k=rng.randint(4, 14)))
                lines.append(f"{second} {rng.choice(hosts)} {rng.choice(services)}"
                             f"[{rng.randint(100, 65000)}]: {message} id={rng.getrandbits(32):08x}\n")
            chunk = "".join(lines)
            out.write(chunk)
            written += len(chunk)


def _biggest_library() -> Path:
    candidates = [p for p in Path("/usr/lib/x86_64-linux-gnu").glob("*.so*")
                  if p.is_file() and not p.is_symlink()]
    return max(candidates, key=lambda p: p.stat().st_size)


def make_large(target: Path) -> None:
    (target / "logs").mkdir(parents=True)
    (target / "lib").mkdir()
    (target / "data").mkdir()
    _write_log(target / "logs" / "cluster.log", 100 * MiB, seed=1)
    _write_log(target / "logs" / "cluster.1.log", 40 * MiB, seed=2)
    library = _biggest_library()
    shutil.copyfile(library, target / "lib" / library.name)
    rng = random.Random(3)
    with open(target / "data" / "random.bin", "wb") as out:
        for _ in range(96):
            out.write(rng.randbytes(MiB))
    # Half random, half repeated: compresses to about half, unlike either of the others.
    with open(target / "data" / "mixed.bin", "wb") as out:
        block = rng.randbytes(64 * 1024)
        for i in range(32):
            out.write(rng.randbytes(MiB) if i % 2 else block * 16)


def make_tiny(target: Path) -> None:
    rng = random.Random(4)
    per_folder = TINY_FILES // TINY_FOLDERS
    for folder in range(TINY_FOLDERS):
        path = target / f"d{folder:03d}"
        path.mkdir(parents=True)
        for n in range(per_folder):
            text = f"entry {folder}/{n}\n" + "x" * rng.randint(0, 120) + "\n"
            (path / f"f{n:04d}.txt").write_text(text)


def make_mixed(target: Path) -> None:
    for root, name in (("/usr/include", "include"), ("/usr/share/doc", "doc")):
        _run(["cp", "-r", root, str(target / name)])
    # Links that lead nowhere in the copy would be reported and skipped by every tool alike.
    _run(["find", "-L", str(target), "-type", "l", "-delete"])
    linux = target / "include" / "linux"
    if linux.is_dir():
        _run(["cp", "-al", str(linux), str(target / "linux-snapshot")])
    (target / "large").mkdir()
    _write_log(target / "large" / "server.log", 40 * MiB, seed=6)
    library = _biggest_library()
    shutil.copyfile(library, target / "large" / library.name)
    rng = random.Random(7)
    with open(target / "large" / "mixed.bin", "wb") as out:
        block = rng.randbytes(64 * 1024)
        for i in range(32):
            out.write(rng.randbytes(MiB) if i % 2 else block * 16)


MAKERS = {"tree": make_tree, "large": make_large, "tiny": make_tiny, "mixed": make_mixed}
NEEDS_TAR = {"tiny"}


def _run(command: list[str], cwd: Path | None = None) -> None:
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def prepare(name: str, bench_dir: Path, log=print) -> Corpus:
    """Makes (or reuses) the named corpus and its archives under bench_dir."""
    files = bench_dir / name
    archive = bench_dir / f"{name}.zip"
    tar = bench_dir / f"{name}.tar" if name in NEEDS_TAR else None
    stamp = bench_dir / f"{name}.ready"
    if not (stamp.exists() and stamp.read_text() == RECIPE_VERSION):
        log(f"bench: making the {name} corpus in {files}")
        for stale in (files, archive, tar, stamp):
            if stale and stale.is_dir():
                shutil.rmtree(stale)
            elif stale and stale.exists():
                stale.unlink()
        files.mkdir(parents=True)
        MAKERS[name](files)
        log(f"bench: zip -6 of the {name} corpus")
        _run(["zip", "-6", "-r", "-q", str(archive), "."], cwd=files)
        if tar:
            _run(["tar", "-cf", str(tar), "-C", str(files), "."])
        stamp.write_text(RECIPE_VERSION)
    return Corpus(name, files, archive, tar)


def describe(corpus: Corpus) -> str:
    count = sum(len(names) for _, _, names in os.walk(corpus.files))
    size = sum(os.path.getsize(os.path.join(folder, name))
               for folder, _, names in os.walk(corpus.files) for name in names)
    return (f"{corpus.name}: {count:,} files, {size / 1e6:,.1f} MB, "
            f"zip {corpus.zip.stat().st_size / 1e6:,.1f} MB")
