from .directory_explorer import DirectoryExplorer
from .global_logger import GlobalLogger, logFunc
from .global_tracker import GlobalTracker
from .image_handler import ImageHandler
from .image_manipulator import ImageManipulator
from .postprocess_runner import PostProcessRunner
from .settings_handler import SettingsHandler

__all__ = [
    logFunc,
    GlobalLogger,
    DirectoryExplorer,
    ImageHandler,
    ImageManipulator,
    SettingsHandler,
    GlobalTracker,
    PostProcessRunner,
]
