from .direct_slicing import DirectSlicingDetector
from .pixel_comparison import PixelComparisonDetector
from .selector import select_detector

__all__ = [DirectSlicingDetector, PixelComparisonDetector, select_detector]
