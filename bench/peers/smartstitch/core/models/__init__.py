from .app_profiles import AppProfiles
from .app_settings import AppSettings
from .work_directory import WorkDirectory

__all__ = [AppProfiles, AppSettings, WorkDirectory]
