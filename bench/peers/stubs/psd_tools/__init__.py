"""Stand-in for psd_tools, which Debian does not package. SmartStitch imports
it at start-up but uses it only for PSD input and output, which the benchmark
does not ask for."""


class PSDImage:
    @classmethod
    def open(cls, *args, **kwargs):
        raise RuntimeError("PSD files are not supported in the benchmark")

    @classmethod
    def frompil(cls, *args, **kwargs):
        raise RuntimeError("PSD files are not supported in the benchmark")
