"""The recognition over many machines: a Dask cluster's workers each read their share of the files.

    >>> from distributed import Client                       # doctest: +SKIP
    >>> import daljice.dask                                  # doctest: +SKIP
    >>> client = Client("tcp://scheduler:8786")              # doctest: +SKIP
    >>> records = daljice.dask.detect_files(client, paths, drawing=True)   # doctest: +SKIP
    >>> daljice.dask.write_records(records, "permits.jsonl")               # doctest: +SKIP

Every path must name the same file on every worker (shared storage: NFS, a mounted bucket); the
workers need daljice and numpy, the client Dask's ``distributed``. A picture that cannot be read
or recognised does not stop the others: its record carries the message ``daljice.detect``
would have raised, as ``error``.

A record is a plain dict (it pickles, and JSON writes it as is):

    name      the path as given
    width, height
    segments  [[x1, y1, x2, y2], ...] as ``Result.segments`` (under drawing=True the refined ones)
    count     the number of segments
    points, pairs, passes
    warnings  as ``Result.warnings``
    error     None, or why there are no segments (the ValueError's or MemoryError's message)

Other keywords than the files are daljice.detect's (``drawing=True``, ``min_length=12``, ...);
they are checked here, before anything is sent to the cluster.

The same work as a ``dask.bag`` (to chain it with other steps of a pipeline):

    >>> import dask.bag                                      # doctest: +SKIP
    >>> bag = dask.bag.from_sequence(paths, partition_size=16).map(daljice.dask.record, drawing=True)  # doctest: +SKIP
    >>> bag.map(json.dumps).to_textfiles("out/*.jsonl")      # doctest: +SKIP
"""
import json
import os

import daljice

__all__ = ["detect_files", "record", "write_records"]

# Pictures per task: a task costs the scheduler about a millisecond, as much as a small picture's
# run, so small drawings go in groups; a large archive still makes many more tasks than workers.
CHUNK = 16


def record(path, drawing=False, **settings):
    """One picture's record (see the module's help); never raises for the picture's own faults."""
    fields = {"name": os.fspath(path), "width": None, "height": None, "segments": [], "count": 0,
              "points": 0, "pairs": 0, "passes": 0, "warnings": [], "error": None}
    try:
        found = daljice.detect(fields["name"], drawing, **settings)
    except (ValueError, MemoryError) as error:
        fields["error"] = str(error) or type(error).__name__
        return fields
    fields.update(width=found.width, height=found.height, segments=found.segments.tolist(),
                  count=len(found.segments), points=int(found.points), pairs=int(found.pairs),
                  passes=int(found.passes), warnings=list(found.warnings))
    return fields


def _records(paths, drawing, settings):
    return [record(path, drawing, **settings) for path in paths]


def detect_files(client, paths, drawing=False, *, chunk=CHUNK, timeout=None, **settings):
    """The records of `paths`, in their order, recognised on `client`'s workers.

    client    a distributed.Client
    paths     file names the workers can read (.bmp, .png)
    drawing, settings   as daljice.detect
    chunk     pictures per task
    timeout   seconds to wait for all of them (None: no limit); on expiry a TimeoutError is raised
              and the work still queued is cancelled

    A bad keyword raises here, as daljice.detect would, before any work is sent.
    """
    import distributed  # the client side needs it; record() and the workers do not

    paths = [os.fspath(path) for path in paths]
    daljice._options(drawing, dict(settings))  # the keywords' faults, raised here and not per picture
    if isinstance(chunk, bool) or not isinstance(chunk, int) or chunk < 1:
        raise ValueError("chunk: must be a whole number of at least 1")
    groups = [paths[at:at + chunk] for at in range(0, len(paths), chunk)]
    # pure=False: the same files may be asked for again after they changed on the storage.
    futures = client.map(_records, groups, drawing=bool(drawing), settings=dict(settings), pure=False)
    try:
        distributed.wait(futures, timeout=timeout)
        parts = client.gather(futures)
    except BaseException:
        client.cancel(futures)
        raise
    return [one for part in parts for one in part]


def write_records(records, path):
    """Writes `records` to `path`: JSON Lines (one record a line) unless the name ends in
    .parquet, which needs pyarrow (python3-pyarrow where Debian has it). Returns the path."""
    path = os.fspath(path)
    if path.endswith(".parquet"):
        try:
            import pyarrow
            import pyarrow.parquet
        except ImportError:
            raise ValueError(f"{path}: writing Parquet needs pyarrow, which is not installed "
                             "(or write JSON Lines: a name ending in .jsonl)") from None
        pyarrow.parquet.write_table(pyarrow.Table.from_pylist(list(records)), path)
        return path
    with open(path, "w", encoding="utf-8") as out:
        for one in records:
            out.write(json.dumps(one, ensure_ascii=False, allow_nan=False))
            out.write("\n")
    return path
